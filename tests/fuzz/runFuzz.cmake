# Runs one fuzz target with a scratch corpus folder that starts empty, so that the inputs the run
# finds never change the seed corpus. Variables: command (the target and its arguments),
# scratch, artifacts.
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch} ${artifacts})
execute_process(COMMAND ${command} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz target failed (${result}); the input is under ${artifacts}")
endif()
