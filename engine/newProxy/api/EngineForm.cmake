# The form readers as a library of their own: pure code that the engine links and the fuzzer
# builds alone (the fuzz tree has no engine target).
if(NOT TARGET engine_form)
  add_library(engine_form STATIC
    ${CMAKE_CURRENT_LIST_DIR}/FormValues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaType.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FormParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultipartParser.cpp)
  target_include_directories(engine_form PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  if(QUENBY_FUZZ)
    # Coverage for the fuzzer inside the library too, not only in the target's own file.
    target_compile_options(engine_form PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  endif()
endif()
