# quenby_add_test(NAME <target> LABEL <label> SOURCES <files...> LIBS <libs...> [ENV <VAR=value...>])
# One GoogleTest executable per call; its cases are registered with CTest under the label.
# The unit, engine and app test programs that use no window library also join the target
# `core_tests` (made by quenby_add_core_tests_target): the engine, sandbox and application-core
# tests that CI runs again under the sanitizers (build and test presets "sanitize-core").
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
  set(window_libs appui quenbyhost appimages applang_glyphs Qt6::Widgets Qt6::Gui)
  set(core_labels unit engine app)
  set(core FALSE)
  if(T_LABEL IN_LIST core_labels)
    set(core TRUE)
  endif()
  foreach(lib IN LISTS T_LIBS)
    if(lib IN_LIST window_libs)
      set(core FALSE)
    endif()
  endforeach()
  if(core)
    set_property(GLOBAL APPEND PROPERTY QUENBY_CORE_TESTS ${T_NAME})
  endif()
endfunction()

# After every directory: `core_tests` builds the test programs that need no window (and what
# they run, through their own dependencies). In a tree built only so far, CTest stands a
# placeholder "<program>_NOT_BUILT" without labels in for each other program: the test preset's
# label filter leaves those out.
function(quenby_add_core_tests_target)
  if(NOT BUILD_TESTING)
    return()
  endif()
  get_property(core GLOBAL PROPERTY QUENBY_CORE_TESTS)
  add_custom_target(core_tests)
  add_dependencies(core_tests ${core})
endfunction()
