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

set(KESTAVO_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KestavoTestGroups.cmake)

function(kestavo_test_executable name labels environment deps alone)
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
  kestavo_discover_test_groups(${name} "${alone}" "${properties}")
endfunction()

# CTest lists the executable's cases when it starts (after the build, before the tests run) and
# runs each suite in one process (cmake/KestavoTestGroups.cmake); alone names the suites or
# suite.case names, as regular expressions, whose cases each run in a process of their own.
function(kestavo_discover_test_groups name alone properties)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name}_groups)
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"set(executable [==[$<TARGET_FILE:${name}>]==])
set(tests [==[${base}_tests.cmake]==])
if(EXISTS \"\${executable}\")
  if(NOT EXISTS \"\${tests}\" OR NOT \"\${tests}\" IS_NEWER_THAN \"\${executable}\" OR
     NOT \"\${tests}\" IS_NEWER_THAN [==[${KESTAVO_TEST_GROUPS_SCRIPT}]==])
    include([==[${KESTAVO_TEST_GROUPS_SCRIPT}]==])
    kestavo_write_test_groups(EXECUTABLE \"\${executable}\" NAME ${name} OUTPUT \"\${tests}\"
      LIST_TIMEOUT 60 ALONE [==[${alone}]==] PROPERTIES [==[${properties}]==])
  endif()
  include(\"\${tests}\")
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# kestavo_tests(<name> [DEPS <targets>...] [ENVIRONMENT <VAR=value>...] [ALONE <patterns>...])
# One test executable from the .cpp files of the calling test folder; each GoogleTest suite
# becomes a CTest test, so CTest runs them in parallel. ALONE names suites or suite.case names
# (regular expressions) whose cases run one to a process: those that fork or start the real
# game. Suites named *DeathTest always do. Files named *Threads.cpp make a second
# executable labelled "threads", which the ThreadSanitizer build runs as well.
function(kestavo_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENVIRONMENT;ALONE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(plain ${sources})
  list(FILTER plain EXCLUDE REGEX "Threads\\.cpp$")
  set(threaded ${sources})
  list(FILTER threaded INCLUDE REGEX "Threads\\.cpp$")
  if(plain AND NOT KESTAVO_TSAN)
    kestavo_test_executable(${name} "" "${ARG_ENVIRONMENT}" "${ARG_DEPS}"
      "${ARG_ALONE}" ${plain})
  endif()
  if(threaded)
    kestavo_test_executable(${name}_threads "threads" "${ARG_ENVIRONMENT}" "${ARG_DEPS}"
      "${ARG_ALONE}" ${threaded})
    add_dependencies(thread_tests ${name}_threads)
  endif()
endfunction()
