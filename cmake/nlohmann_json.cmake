# nlohmann-json reads the output of --json back in the tests; the program
# itself does not use it. Like GoogleTest, a machine without it still builds
# the program, and one line of the configure output says how to get the
# tests. Sets VORN_NLOHMANN_JSON_FOUND.

set(VORN_NLOHMANN_JSON_FOUND FALSE)
if(CMAKE_CROSSCOMPILING)
  # The host's header-only library, without the rest of the host's headers.
  if(NOT CMAKE_DISABLE_FIND_PACKAGE_nlohmann_json)
    find_path(VORN_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
  endif()
  if(VORN_NLOHMANN_INCLUDE)
    set(include_dir ${PROJECT_BINARY_DIR}/nlohmann-include)
    file(MAKE_DIRECTORY ${include_dir})
    file(CREATE_LINK ${VORN_NLOHMANN_INCLUDE}/nlohmann ${include_dir}/nlohmann SYMBOLIC)
    add_library(vorn_nlohmann_json INTERFACE)
    target_include_directories(vorn_nlohmann_json INTERFACE ${include_dir})
    add_library(nlohmann_json::nlohmann_json ALIAS vorn_nlohmann_json)
    set(VORN_NLOHMANN_JSON_FOUND TRUE)
  endif()
else()
  find_package(nlohmann_json 3 QUIET)
  set(VORN_NLOHMANN_JSON_FOUND ${nlohmann_json_FOUND})
endif()
if(NOT VORN_NLOHMANN_JSON_FOUND)
  message(STATUS "nlohmann-json not found: building vorn without its tests (Debian: apt-get install "
                 "nlohmann-json3-dev; or bash tests/run_all.sh release, which installs what the suite needs and runs it)")
endif()
