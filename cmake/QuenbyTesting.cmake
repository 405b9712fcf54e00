# quenby_add_test(NAME <name> LABEL <label> SOURCES <files...> LIBS <libs...> [TIMEOUT <s>] [ENV <VAR=value...>])
# Each call makes an object library <name> of its test sources (compile definitions and
# dependencies may be added to it by name afterwards); quenby_add_test_programs, called once
# after every directory, links the calls of one layer into one GoogleTest program:
# `<label>_tests`, or `<label>_window_tests` for unit, engine and app tests that need a window
# library. A program per layer instead of one per folder: linking and listing some seventy
# programs cost a third of the debug build. Every case is still its own CTest test (and
# process), registered under the layer's label when the tests run.
# The programs that need no window form the target `core_tests`: the engine, sandbox and
# application-core tests, which `./dev test --sanitize-core` builds and runs alone under the
# sanitizers (presets "sanitize-core"). The cases of `<label>_window_tests` are labelled
# `<label>-window`.
include(CTest)
include(GoogleTest)
find_package(GTest REQUIRED)
if(BUILD_TESTING)
  add_custom_target(core_tests)
endif()

set(QUENBY_WINDOW_LIBS appui quenbyhost appimages applang_glyphs Qt6::Widgets Qt6::Gui)
set(QUENBY_CORE_LABELS unit engine app)

function(quenby_test_program_of label libs out)
  set(program ${label}_tests)
  if(label IN_LIST QUENBY_CORE_LABELS)
    foreach(lib IN LISTS libs)
      if(lib IN_LIST QUENBY_WINDOW_LIBS)
        set(program ${label}_window_tests)
      endif()
    endforeach()
  endif()
  set(${out} ${program} PARENT_SCOPE)
endfunction()

function(quenby_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  quenby_test_program_of(${T_LABEL} "${T_LIBS}" program)
  get_property(known GLOBAL PROPERTY QUENBY_TEST_PROGRAMS)
  if(NOT program IN_LIST known)
    set_property(GLOBAL APPEND PROPERTY QUENBY_TEST_PROGRAMS ${program})
    set_property(GLOBAL PROPERTY QUENBY_TEST_${program}_LABEL ${T_LABEL})
    set_property(GLOBAL PROPERTY QUENBY_TEST_${program}_TIMEOUT 120)
  endif()

  # A support source that several calls of one program list is compiled once, in the first.
  get_property(seen GLOBAL PROPERTY QUENBY_TEST_${program}_SOURCES)
  set(own "")
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE)
    if(NOT path IN_LIST seen)
      list(APPEND own "${path}")
      set_property(GLOBAL APPEND PROPERTY QUENBY_TEST_${program}_SOURCES "${path}")
    endif()
  endforeach()
  add_library(${T_NAME} OBJECT ${own})
  target_link_libraries(${T_NAME} PUBLIC ${T_LIBS} GTest::gtest GTest::gmock)
  set_property(GLOBAL APPEND PROPERTY QUENBY_TEST_${program}_PARTS ${T_NAME})

  if(T_TIMEOUT)
    get_property(timeout GLOBAL PROPERTY QUENBY_TEST_${program}_TIMEOUT)
    if(T_TIMEOUT GREATER timeout)
      set_property(GLOBAL PROPERTY QUENBY_TEST_${program}_TIMEOUT ${T_TIMEOUT})
    endif()
  endif()
  get_property(env GLOBAL PROPERTY QUENBY_TEST_${program}_ENV)
  foreach(entry IN LISTS T_ENV)
    if(NOT entry IN_LIST env)
      list(APPEND env "${entry}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY QUENBY_TEST_${program}_ENV "${env}")
endfunction()

function(quenby_add_test_programs)
  if(NOT BUILD_TESTING)
    return()
  endif()
  get_property(programs GLOBAL PROPERTY QUENBY_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    get_property(parts GLOBAL PROPERTY QUENBY_TEST_${program}_PARTS)
    get_property(label GLOBAL PROPERTY QUENBY_TEST_${program}_LABEL)
    get_property(timeout GLOBAL PROPERTY QUENBY_TEST_${program}_TIMEOUT)
    get_property(env GLOBAL PROPERTY QUENBY_TEST_${program}_ENV)
    if(QUENBY_SANITIZE)
      # Qt's own event loop instead of glib's: glib's frames would sit below every slot, timer
      # and reply handler, where an entry of cmake/lsan.supp naming glib passes every leak.
      # The other trees keep glib's loop, the one the application runs on.
      list(APPEND env QT_NO_GLIB=1)
    endif()
    add_executable(${program})
    target_link_libraries(${program} PRIVATE ${parts} GTest::gtest_main)
    # The discovered tests' ENVIRONMENT property keeps only one entry through the generated
    # script, so the environment is set by running the program (for the listing too) under
    # `cmake -E env`.
    if(env)
      set_target_properties(${program} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
    endif()
    if(NOT program MATCHES "_window_tests$" AND label IN_LIST QUENBY_CORE_LABELS)
      add_dependencies(core_tests ${program})
    endif()
    if(program MATCHES "_window_tests$")
      set(label ${label}-window)
    endif()
    # Listed when the tests run, not after each link: a build step per program less.
    gtest_discover_tests(${program}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${label} TIMEOUT ${timeout})
  endforeach()
endfunction()
