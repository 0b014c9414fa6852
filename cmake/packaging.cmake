# Install rules and packages: `cmake --install BUILD --prefix P` puts the
# program in P/bin and the manual in P/share/man/man1; `cpack -G TGZ` and
# `cpack -G DEB` in the build folder make the packages from the same rules.
# The Windows build installs vorn.exe, README.md and LICENSE side by side,
# and `cpack` there makes a ZIP archive of them.

include(GNUInstallDirs)

# The manual page, with the version of project() filled in.
configure_file(${PROJECT_SOURCE_DIR}/doc/vorn.1.in ${PROJECT_BINARY_DIR}/generated/vorn.1 @ONLY)

if(WIN32)
  # One folder, as a Windows user unpacks it: the program, the README and
  # the LICENSE; there is no man on Windows.
  install(TARGETS vorn RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
else()
  install(TARGETS vorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/generated/vorn.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Name, version and texts come from project() and from here alone.
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "the vorn authors")
set(CPACK_PACKAGE_CONTACT "the vorn authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plain-text listing of RCP song files")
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

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the vorn authors")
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
