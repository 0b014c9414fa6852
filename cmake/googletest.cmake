# GoogleTest for the test suite, when it is there. The program itself needs
# nothing but CMake and a C++20 compiler, so a machine without GoogleTest
# still builds it, and one line of the configure output says how to get the
# tests. Sets VORN_GTEST_FOUND.
#
# A cross build has no GoogleTest library for its target, and a build against
# another C++ library (libc++) cannot link the system's, which is built
# against libstdc++: both build GoogleTest's sources (Debian's package
# googletest) with their own compiler and flags.
option(VORN_GTEST_FROM_SOURCE "Build GoogleTest from its sources with this compiler" ${CMAKE_CROSSCOMPILING})
set(VORN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources, for VORN_GTEST_FROM_SOURCE")

set(VORN_GTEST_FOUND FALSE)
if(VORN_GTEST_FROM_SOURCE)
  if(EXISTS ${VORN_GTEST_SOURCE_DIR}/CMakeLists.txt AND NOT CMAKE_DISABLE_FIND_PACKAGE_GTest)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${VORN_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(VORN_GTEST_FOUND TRUE)
  else()
    message(STATUS "GoogleTest sources not found in ${VORN_GTEST_SOURCE_DIR}: building vorn without "
                   "its tests (Debian: apt-get install googletest; or run bash tests/run_all.sh)")
  endif()
else()
  # QUIET: the line below is the one a user needs, without CMake's own
  # "Could NOT find GTest (missing: ...)" before it.
  find_package(GTest QUIET)
  if(GTest_FOUND)
    set(VORN_GTEST_FOUND TRUE)
  else()
    message(STATUS "GoogleTest not found: building vorn without its tests (Debian: apt-get install "
                   "libgtest-dev; or bash tests/run_all.sh release, which installs what the suite needs and runs it)")
  endif()
endif()
