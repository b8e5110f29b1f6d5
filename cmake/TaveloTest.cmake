# One helper registers every native test executable with CTest, so that all
# areas build and report their tests the same way.
find_package(GTest REQUIRED)
include(GoogleTest)

# tavelo_add_test(NAME name SOURCES a_test.cpp ... LIBS lib ... [LABELS l ...])
function(tavelo_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES LABELS "${T_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
