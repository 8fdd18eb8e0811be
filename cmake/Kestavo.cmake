# kestavo_library(<name> [FOLDERS <subfolders>...] [DEPS <targets>...])
# Builds every .cpp of the calling folder (not its subfolders), or of the named subfolders, into
# one static library.
function(kestavo_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_FOLDERS)
    list(TRANSFORM ARG_FOLDERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE patterns)
    list(TRANSFORM patterns APPEND /*.cpp)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

function(kestavo_test_executable name labels environment deps)
  # The test environment is compiled in and applied by the test main before any test runs.
  set(entries "")
  foreach(assignment ${environment})
    string(REPLACE "\\" "\\\\" assignment "${assignment}")
    string(REPLACE "\"" "\\\"" assignment "${assignment}")
    string(APPEND entries "\"${assignment}\", ")
  endforeach()
  set(environment_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp)
  file(GENERATE OUTPUT ${environment_source} CONTENT
    "extern const char* const kestavoTestEnvironment[] = {${entries}nullptr};\n")
  add_executable(${name} ${ARGN} ${environment_source})
  target_link_libraries(${name} PRIVATE ${deps} kestavo_testsupport GTest::gmock)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # Inside a unit every test file reads to the compiler as a header, so a fixture in a file's
  # own anonymous namespace would warn about its tests' linkage.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set(properties TIMEOUT 600)
  if(labels)
    list(APPEND properties LABELS "${labels}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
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
