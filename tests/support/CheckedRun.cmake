# Checked runs: a script ctest that passes only when the program exits with the expected code,
# prints what it must, prints nothing it must not, and reports no sanitizer finding. A plain
# add_test with PASS_REGULAR_EXPRESSION ignores the exit code (a run that prints the line and then
# crashes or exits 3 would pass), so every script ctest goes through this instead:
#
#   spacetd_checked_test(<name> COMMAND <program or target> [args...]
#                        [PASS <regex>] [FAIL <regex>] [EXIT <code>] [TIMEOUT <seconds>]
#                        [ENVIRONMENT <VAR=value>...] [WORKING_DIRECTORY <dir>])
#
# EXIT defaults to 0; PASS must match somewhere in the run's stdout and stderr taken together and
# FAIL must not (the regexes are ctest's, written as for PASS_REGULAR_EXPRESSION); output with
# "Sanitizer" or "runtime error:" always fails. A target name as the program is its built file,
# and generator expressions work in the arguments. The function is defined before the tests'
# own .cmake files are read. Run as `cmake -P` (which the function sets up) this file is the runner.
#
# The window tests give TIMEOUT 900: under Xvfb with software drawing a machine busy with other
# builds takes several times a quiet one's minute or two, and their scripts' own waits end a
# run that is stuck long before.
if(CMAKE_SCRIPT_MODE_FILE)
  # [SECTION] The runner: cmake -DEXPECT_EXIT=n [-DPASS_FILE=f] [-DFAIL_FILE=f] [-DRUN_TIMEOUT=s]
  #           -P CheckedRun.cmake -- <command...>
  cmake_policy(VERSION 3.25)
  set(command "")
  set(seen_separator FALSE)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE 1 ${last})
    if(seen_separator)
      # An argument's own semicolons stay in it.
      string(REPLACE ";" "\\;" argument "${CMAKE_ARGV${i}}")
      list(APPEND command "${argument}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
      set(seen_separator TRUE)
    endif()
  endforeach()
  if(NOT command)
    message(FATAL_ERROR "checked run: no command after --")
  endif()
  set(timeout_args "")
  if(RUN_TIMEOUT)
    set(timeout_args TIMEOUT ${RUN_TIMEOUT})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output
                  ${timeout_args})
  # The run's own output first, as it came, so a failure shows what the program said.
  message(NOTICE "${output}")
  set(problems "")
  if(NOT "${code}" STREQUAL "${EXPECT_EXIT}")
    list(APPEND problems "exit code ${code}, expected ${EXPECT_EXIT}")
  endif()
  if(output MATCHES "Sanitizer|runtime error:")
    list(APPEND problems "a sanitizer reported a fault")
  endif()
  if(PASS_FILE)
    file(READ "${PASS_FILE}" pass)
    if(NOT output MATCHES "${pass}")
      list(APPEND problems "the output does not match ${PASS_FILE}")
    endif()
  endif()
  if(FAIL_FILE)
    file(READ "${FAIL_FILE}" fail)
    if(output MATCHES "${fail}")
      list(APPEND problems "the output matches the failure pattern in ${FAIL_FILE}: \"${CMAKE_MATCH_0}\"")
    endif()
  endif()
  if(problems)
    list(JOIN problems "; " text)
    message(FATAL_ERROR "checked run FAILED: ${text}")
  endif()
  return()
endif()

include_guard(GLOBAL)
set(SPACETD_CHECKED_RUN ${CMAKE_CURRENT_LIST_FILE})

function(spacetd_checked_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PASS;FAIL;EXIT;TIMEOUT;WORKING_DIRECTORY" "COMMAND;ENVIRONMENT")
  if(NOT arg_COMMAND)
    message(FATAL_ERROR "spacetd_checked_test(${name}): COMMAND is required")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "spacetd_checked_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT DEFINED arg_EXIT)
    set(arg_EXIT 0)
  endif()
  list(POP_FRONT arg_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  # The regexes go through files, so no quoting or list splitting can change them.
  set(folder ${CMAKE_BINARY_DIR}/test-checks)
  set(options -DEXPECT_EXIT=${arg_EXIT})
  if(DEFINED arg_PASS)
    file(WRITE ${folder}/${name}.pass "${arg_PASS}")
    list(APPEND options -DPASS_FILE=${folder}/${name}.pass)
  endif()
  if(DEFINED arg_FAIL)
    file(WRITE ${folder}/${name}.fail "${arg_FAIL}")
    list(APPEND options -DFAIL_FILE=${folder}/${name}.fail)
  endif()
  # A window test draws in software under Xvfb: it takes a processor or two of its own, so ctest
  # runs fewer of them beside each other, and it has the window tests' time (see above).
  set(window_test FALSE)
  if(name MATCHES "^spacetd_window_" OR "${arg_COMMAND}" MATCHES "xvfb-run|windows?\\.sh")
    set(window_test TRUE)
    if(NOT arg_TIMEOUT OR arg_TIMEOUT LESS 900)
      set(arg_TIMEOUT 900)
    endif()
  endif()
  if(arg_TIMEOUT)
    list(APPEND options -DRUN_TIMEOUT=${arg_TIMEOUT})
  endif()
  set(where "")
  if(arg_WORKING_DIRECTORY)
    set(where WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${name} ${where}
           COMMAND ${CMAKE_COMMAND} ${options} -P ${SPACETD_CHECKED_RUN} -- ${program} ${arg_COMMAND})
  if(arg_TIMEOUT)
    # The runner stops the program first, so its output is still shown.
    math(EXPR outer "${arg_TIMEOUT} + 30")
    set_tests_properties(${name} PROPERTIES TIMEOUT ${outer})
  endif()
  if(arg_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(window_test)
    set_tests_properties(${name} PROPERTIES PROCESSORS 2)
  endif()
endfunction()
