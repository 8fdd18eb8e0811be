# kestavo_library(<name> [DEPS <targets>...])
# Builds every .cpp of the calling folder (not its subfolders) into one static library.
function(kestavo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

function(kestavo_test_executable name labels environment deps)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${deps} kestavo_testsupport GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS "${labels}" ENVIRONMENT "${environment}")
endfunction()

# kestavo_tests(<name> [DEPS <targets>...] [ENVIRONMENT <VAR=value>...])
# One test executable from the .cpp files of the calling test folder; each GoogleTest case
# becomes a CTest test, so CTest runs them in parallel. Files named *Threads.cpp make a second
# executable labelled "threads", which the ThreadSanitizer build runs as well.
function(kestavo_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(plain ${sources})
  list(FILTER plain EXCLUDE REGEX "Threads\\.cpp$")
  set(threaded ${sources})
  list(FILTER threaded INCLUDE REGEX "Threads\\.cpp$")
  if(plain AND NOT KESTAVO_TSAN)
    kestavo_test_executable(${name} "" "${ARG_ENVIRONMENT}" "${ARG_DEPS}" ${plain})
  endif()
  if(threaded)
    kestavo_test_executable(${name}_threads "threads" "${ARG_ENVIRONMENT}" "${ARG_DEPS}" ${threaded})
    add_dependencies(thread_tests ${name}_threads)
  endif()
endfunction()
