# Turns policy/permissions.json into a C++ source file, so that the server
# carries the permission matrix it enforces and needs no file at run time. The
# interface imports the same JSON file, so the two cannot drift apart.
#
# Run as: cmake -DINPUT=<permissions.json> -DOUTPUT=<file.cpp> -P embed_permissions.cmake
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "embed_permissions: INPUT and OUTPUT are required")
endif()
file(READ "${INPUT}" text)

# A file that is not even JSON stops the build here rather than the server at
# start. The shape is checked by the server's own parser and its tests.
string(JSON role_count ERROR_VARIABLE json_error LENGTH "${text}" roles)
if(json_error)
  message(FATAL_ERROR "embed_permissions: ${INPUT} is not readable JSON: ${json_error}")
endif()

set(delimiter "tavelo_policy")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "embed_permissions: ${INPUT} contains the literal delimiter")
endif()

set(content "// Generated from policy/permissions.json by embed_permissions.cmake; do not edit.
#include \"policy/permissions.h\"

namespace tavelo::policy {

std::string_view embedded_permissions_text() {
    return R\"${delimiter}(${text})${delimiter}\";
}

} // namespace tavelo::policy
")

# Rewriting an unchanged file would make every build recompile it.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
