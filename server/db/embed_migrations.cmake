# Turns the numbered SQL files of db/migrations/ into a C++ source file, so the
# server binary carries its whole schema history and needs no files at run time.
#
# Run as: cmake -DOUTPUT=<file.cpp> -DMIGRATIONS_DIR=<dir> -P embed_migrations.cmake
if(NOT OUTPUT OR NOT MIGRATIONS_DIR)
  message(FATAL_ERROR "embed_migrations: OUTPUT and MIGRATIONS_DIR are required")
endif()
file(GLOB INPUTS "${MIGRATIONS_DIR}/*.sql")
if(NOT INPUTS)
  message(FATAL_ERROR "embed_migrations: no migrations in ${MIGRATIONS_DIR}")
endif()

set(delimiter "tavelo_sql")
list(SORT INPUTS)
set(entries "")
foreach(path IN LISTS INPUTS)
  get_filename_component(file_name "${path}" NAME)
  if(NOT file_name MATCHES "^([0-9][0-9][0-9][0-9])_([a-z0-9_]+)\\.sql$")
    message(FATAL_ERROR "embed_migrations: ${file_name} is not named NNNN_name.sql")
  endif()
  math(EXPR version "${CMAKE_MATCH_1}")
  get_filename_component(name "${path}" NAME_WE)
  file(READ "${path}" sql)
  string(FIND "${sql}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "embed_migrations: ${file_name} contains the literal delimiter")
  endif()
  string(APPEND entries "    {${version}, \"${name}\", R\"${delimiter}(${sql})${delimiter}\"},\n")
endforeach()

set(content "// Generated from server/db/migrations by embed_migrations.cmake; do not edit.
#include \"db/migrations.h\"

namespace tavelo::db {

namespace {
const Migration ALL[] = {
${entries}};
} // namespace

std::span<const Migration> embedded_migrations() { return ALL; }

} // namespace tavelo::db
")

# Rewriting an unchanged file would make every build recompile it.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
