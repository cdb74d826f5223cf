# Writes the migrations folder into a C++ source file, so the binary carries
# its schema and runs from any folder. Invoked as
#   cmake -DMIGRATIONS_DIR=<dir> -DOUTPUT=<file.cpp> -P embed_migrations.cmake
# Files must be named NNNN_name.sql with distinct numbers; they are applied in
# the order of their names.
cmake_minimum_required(VERSION 3.25)
file(GLOB files RELATIVE "${MIGRATIONS_DIR}" "${MIGRATIONS_DIR}/*.sql")
list(SORT files)
set(arrays "")
set(entries "")
set(numbers "")
set(index 0)
foreach(f IN LISTS files)
  if(NOT f MATCHES "^([0-9][0-9][0-9][0-9])_[a-z0-9_]+\\.sql$")
    message(FATAL_ERROR "migration file name ${f} is not NNNN_name.sql")
  endif()
  set(number "${CMAKE_MATCH_1}")
  if(number IN_LIST numbers)
    message(FATAL_ERROR "two migrations are numbered ${number}")
  endif()
  list(APPEND numbers "${number}")
  string(REGEX REPLACE "\\.sql$" "" name "${f}")
  file(READ "${MIGRATIONS_DIR}/${f}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Break the byte list into lines of 32 bytes.
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char m${index}[] = {\n${bytes}0};\n")
  string(APPEND entries "    {\"${name}\", m${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  set(entries "    {nullptr, nullptr, 0},\n")
endif()
set(content "// Generated from server/migrations by embed_migrations.cmake; do not edit.
#include <cstddef>

namespace talvora::data::detail {

struct EmbeddedMigration {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

namespace {
${arrays}}  // namespace

extern const EmbeddedMigration embedded_migration_files[] = {
${entries}};
extern const std::size_t embedded_migration_file_count = ${index};

}  // namespace talvora::data::detail
")
file(WRITE "${OUTPUT}" "${content}")
