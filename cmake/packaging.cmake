# The manual page, with the version of project() filled in.
configure_file(${PROJECT_SOURCE_DIR}/doc/vorn.1.in ${PROJECT_BINARY_DIR}/generated/vorn.1 @ONLY)
