# Read by CTest before it runs: lists the cases of one test executable and writes the CTest tests
# that run them. Every test suite runs in one process of its own (a sanitizer program starts in a
# fraction of a second, most cases take less), named <executable>.<suite>; the suites that must
# not share their process with other cases (death tests, runs of the real game) give one test
# per case, named <executable>.<suite>.<case>. The list is made again whenever the executable or
# this file changes.
#
# kestavo_write_test_groups(EXECUTABLE <path> NAME <executable name> OUTPUT <file>
#                           ALONE <suite or suite.case patterns, CMake regexes>...
#                           LIST_TIMEOUT <seconds> PROPERTIES <test properties>...)
function(kestavo_write_test_groups)
  cmake_parse_arguments(ARG "" "EXECUTABLE;NAME;OUTPUT;LIST_TIMEOUT" "ALONE;PROPERTIES" ${ARGN})
  execute_process(COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
    TIMEOUT ${ARG_LIST_TIMEOUT}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${ARG_EXECUTABLE} failed (${result}):\n"
      "${listing}${errors}")
  endif()

  # Suites in the order the executable runs them, and the cases of each.
  set(suites "")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      string(MAKE_C_IDENTIFIER "${suite}" key)
      set(cases_${key} "")
    elseif(line MATCHES "^  ([^ #]+)" AND DEFINED suite)
      list(APPEND cases_${key} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(alone FALSE)
    if(suite MATCHES "DeathTest$")
      set(alone TRUE)
    endif()
    foreach(pattern IN LISTS ARG_ALONE)
      if(suite MATCHES "^(${pattern})$")
        set(alone TRUE)
      endif()
    endforeach()
    set(runs "")
    if(alone)
      foreach(case IN LISTS cases_${key})
        list(APPEND runs "${suite}.${case}")
      endforeach()
    else()
      # Cases named alone are taken out of their suite's run.
      set(apart "")
      foreach(case IN LISTS cases_${key})
        foreach(pattern IN LISTS ARG_ALONE)
          if("${suite}.${case}" MATCHES "^(${pattern})$")
            list(APPEND runs "${suite}.${case}")
            list(APPEND apart "${suite}.${case}")
          endif()
        endforeach()
      endforeach()
      list(REMOVE_DUPLICATES runs)
      list(LENGTH apart separated)
      list(LENGTH cases_${key} total)
      if(separated LESS total)
        set(filter "${suite}.*")
        if(apart)
          list(JOIN apart ":" excluded)
          string(APPEND filter "-${excluded}")
        endif()
        list(PREPEND runs "${suite}|${filter}")
      endif()
    endif()
    foreach(run IN LISTS runs)
      if(run MATCHES "^(.*)\\|(.*)$")
        set(name "${ARG_NAME}.${CMAKE_MATCH_1}")
        set(filter "${CMAKE_MATCH_2}")
        # A suite counts as skipped only when every case in it was skipped; a single case the
        # usual way.
        set(skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")
        set(heavy FALSE)
      else()
        set(name "${ARG_NAME}.${run}")
        set(filter "${run}")
        set(skipped "\\[  SKIPPED \\]")
        set(heavy TRUE)
      endif()
      string(APPEND script
        "add_test([==[${name}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES SKIP_REGULAR_EXPRESSION [==[${skipped}]==]")
      foreach(property IN LISTS ARG_PROPERTIES)
        string(APPEND script " [==[${property}]==]")
      endforeach()
      if(heavy)
        # A case run alone starts the real game or forks: the longest runs, so they start first
        # (a fresh build folder has no timings for CTest to order by), and on a machine busy
        # with other work they may take far longer than a suite. Their own waits give up on a
        # game that stops showing signs of life; the timeout is only the last stop.
        string(APPEND script " COST 1000 TIMEOUT 2400")
      endif()
      string(APPEND script ")\n")
    endforeach()
  endforeach()
  file(WRITE "${ARG_OUTPUT}" "${script}")
endfunction()
