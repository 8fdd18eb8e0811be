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
  kestavo_use_precompiled_headers(${name} kestavo_pch)
endfunction()

# Half of a source file's compile time goes on reading the standard headers (a test file's, on
# GoogleTest's too), so the builds read them once: kestavo_pch precompiles them for the libraries,
# kestavo_test_pch adds GoogleTest and GoogleMock for the test programs, and every target of the
# kind reuses the one header. Both are compiled with the flags their users get from SDL and the
# threads library (a macro defined for a user but not for the header would make it unusable).
set(KESTAVO_PCH_HEADERS <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <functional> <map> <memory> <mutex> <new> <string> <string_view> <utility>
  <vector>)

function(kestavo_precompiled_header name)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(GENERATE OUTPUT ${source} CONTENT "// Only the precompiled header is made from this.\n")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE PkgConfig::SDL2 Threads::Threads ${ARGN})
  target_precompile_headers(${name} PRIVATE ${KESTAVO_PCH_HEADERS})
endfunction()

# kestavo_use_precompiled_headers(<target> <kestavo_pch or kestavo_test_pch>)
function(kestavo_use_precompiled_headers target header)
  if(NOT KESTAVO_PCH)
    return()
  endif()
  if(NOT TARGET ${header})
    if(header STREQUAL "kestavo_test_pch")
      kestavo_precompiled_header(kestavo_test_pch GTest::gmock)
      target_precompile_headers(kestavo_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    else()
      kestavo_precompiled_header(${header})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${header})
  set_property(GLOBAL APPEND PROPERTY KESTAVO_PCH_USERS ${target})
endfunction()

# A source file compiled with options of its own (an optimisation level, say) defines macros the
# precompiled header was not made with, so it reads its headers itself. Called once every folder
# has set its files' options.
function(kestavo_exclude_own_option_sources)
  if(NOT KESTAVO_PCH)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY KESTAVO_PCH_USERS)
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      get_source_file_property(options ${source} DIRECTORY ${folder} COMPILE_OPTIONS)
      if(options)
        set_source_files_properties(${source} DIRECTORY ${folder}
          PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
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
  kestavo_use_precompiled_headers(${name} kestavo_test_pch)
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
