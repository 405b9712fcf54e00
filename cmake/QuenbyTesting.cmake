# quenby_add_test(NAME <target> LABEL <label> SOURCES <files...> LIBS <libs...> [ENV <VAR=value...>])
# One GoogleTest executable per call; its cases are registered with CTest under the label.
include(CTest)
include(GoogleTest)
find_package(GTest REQUIRED)

function(quenby_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The discovered tests' ENVIRONMENT property keeps only one entry through the generated
  # script, so the environment is set by running the binary (for discovery too) under
  # `cmake -E env`.
  if(T_ENV)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${T_ENV}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
endfunction()
