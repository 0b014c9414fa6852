# Install rules and packages: `cmake --install BUILD --prefix P` puts the
# program in P/bin, the manual in P/share/man/man1 and the copyright file,
# the changelog and the README in P/share/doc/vorn; `cpack -G TGZ` and
# `cpack -G DEB` in the build folder make the packages from the same rules.
# The Windows build installs vorn.exe, README.txt, the manual as HTML and
# LICENSE.txt side by side, and `cpack` there makes a ZIP archive of them.

include(GNUInstallDirs)

# The manual page, with the version of project() filled in.
configure_file(${PROJECT_SOURCE_DIR}/doc/vorn.1.in ${PROJECT_BINARY_DIR}/generated/vorn.1 @ONLY)

# The maintainer of the packages, in the .deb and in doc/changelog.
set(VORN_MAINTAINER "vorn developers <vorn@example.org>")
set(CPACK_PACKAGE_VENDOR "the vorn authors")

# The licence and its holders, for the copyright file and the
# version resource.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE vorn_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" vorn_copyright_line "${vorn_license}")
set(vorn_copyright_holders ${CMAKE_MATCH_1})

if(WIN32)
  # One folder, as a Windows user unpacks it, with texts in CR LF for
  # Notepad; there is no man on Windows, so the manual comes as HTML.
  configure_file(${PROJECT_SOURCE_DIR}/doc/README-windows.txt ${PROJECT_BINARY_DIR}/generated/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/generated/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  enable_language(RC)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vorn.rc.in ${PROJECT_BINARY_DIR}/generated/vorn.rc @ONLY)
  target_sources(vorn PRIVATE ${PROJECT_BINARY_DIR}/generated/vorn.rc)
  install(TARGETS vorn RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/generated/README.txt ${PROJECT_BINARY_DIR}/generated/LICENSE.txt
          ${PROJECT_SOURCE_DIR}/doc/vorn-json.schema.json DESTINATION .)
  find_program(VORN_MANDOC mandoc)
  if(VORN_MANDOC)
    execute_process(COMMAND ${VORN_MANDOC} -Thtml ${PROJECT_BINARY_DIR}/generated/vorn.1
                    OUTPUT_FILE ${PROJECT_BINARY_DIR}/generated/vorn.html COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${PROJECT_BINARY_DIR}/generated/vorn.html DESTINATION .)
  else()
    message(STATUS "mandoc not found: the ZIP is made without the manual as HTML (Debian: apt-get install mandoc)")
  endif()
else()
  # Policy wants the manual and the changelog compressed with gzip -9n (no
  # name or time in the header, so every build gives the same bytes), and the
  # licence as a copyright file in Debian's machine-readable format. Without
  # gzip the manual and the changelog are installed as they are.
  find_program(VORN_GZIP gzip)
  set(vorn_manual ${PROJECT_BINARY_DIR}/generated/vorn.1)
  set(vorn_changelog ${PROJECT_SOURCE_DIR}/doc/changelog)
  if(VORN_GZIP)
    execute_process(COMMAND ${VORN_GZIP} -9n -c ${vorn_manual}
                    OUTPUT_FILE ${PROJECT_BINARY_DIR}/generated/vorn.1.gz COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${VORN_GZIP} -9n -c ${vorn_changelog}
                    OUTPUT_FILE ${PROJECT_BINARY_DIR}/generated/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
    set(vorn_manual ${PROJECT_BINARY_DIR}/generated/vorn.1.gz)
    set(vorn_changelog ${PROJECT_BINARY_DIR}/generated/changelog.gz)
  endif()

  string(FIND "${vorn_license}" "Permission" vorn_terms_start)
  string(SUBSTRING "${vorn_license}" ${vorn_terms_start} -1 vorn_license_terms)
  string(STRIP "${vorn_license_terms}" vorn_license_terms)
  # A continuation line starts with a space; an empty one is " .".
  string(REPLACE "\n" "\n " vorn_license_terms " ${vorn_license_terms}")
  string(REPLACE "\n \n" "\n .\n" vorn_license_terms "${vorn_license_terms}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${PROJECT_BINARY_DIR}/generated/copyright @ONLY)

  install(TARGETS vorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${vorn_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/generated/copyright ${vorn_changelog} ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/doc/vorn-json.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Name, version and texts come from project() and from here alone.
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_CONTACT "${VORN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "vorn prints a plain-text listing of song files in the RCP sequence\n"
  "format: the song header, every track header and one line per event,\n"
  "with notes spelled in the key in force. It only reads the song files.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# A ZIP archive is the package of the Windows build.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The program needs the C and C++ runtime libraries and nothing else;
# dpkg-shlibdeps finds their packages and lowest versions where it exists.
find_program(VORN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VORN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
