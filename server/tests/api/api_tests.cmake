# What every service API test binary shares: the harness library (fresh
# database per test, the real talvora-server binary on it, an HTTP client)
# compiled once, and talvora_api_tests(), which builds a test binary on it and
# registers its cases once per backend: <prefix>.sqlite.* and
# <prefix>.postgres.* (the latter skip without TALVORA_TEST_PG_URL).
include(GoogleTest)
find_package(CURL REQUIRED)

add_library(talvora_api_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/harness.cpp)
target_include_directories(talvora_api_harness PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(talvora_api_harness PUBLIC TALVORA_SERVER_BIN="$<TARGET_FILE:talvora-server>")
target_link_libraries(talvora_api_harness PUBLIC talvora_data talvora_api GTest::gtest PRIVATE CURL::libcurl)

# Local stand-ins for outside services (stores, spreadsheets): link
# talvora_test_stub and include "stub_server.hpp".
add_library(talvora_test_stub STATIC ${CMAKE_CURRENT_LIST_DIR}/../stub/stub_server.cpp)
target_include_directories(talvora_test_stub PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../stub)
target_compile_features(talvora_test_stub PUBLIC cxx_std_20)
target_link_libraries(talvora_test_stub PUBLIC Threads::Threads)

# talvora_api_tests(<target> <prefix> SOURCES <files...> [LIBRARIES <targets...>])
function(talvora_api_tests target prefix)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} talvora_api_harness GTest::gtest_main)
  add_dependencies(${target} talvora-server)
  foreach(_backend sqlite postgres)
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}.${_backend}." DISCOVERY_TIMEOUT 30
      PROPERTIES ENVIRONMENT "TALVORA_API_BACKEND=${_backend}")
  endforeach()
endfunction()

# The local Google stand-in (OAuth, Drive file list, Sheets API): a library
# for API tests and a program the end-to-end runner starts.
target_sources(talvora_test_stub PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../stub/fake_google.cpp)
find_package(nlohmann_json REQUIRED)
target_link_libraries(talvora_test_stub PUBLIC nlohmann_json::nlohmann_json)
add_executable(talvora-fake-google ${CMAKE_CURRENT_LIST_DIR}/../stub/fake_google_main.cpp)
target_link_libraries(talvora-fake-google PRIVATE talvora_test_stub)
set_target_properties(talvora-fake-google PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/server)
