# Determinism across processes and builds: a scene played twice by the same seed and script, each
# time in a fresh process with a fresh data folder, must end with the same trace (the hash of every
# object's position and rotation, every combatant's health, the economy and the random state after
# each fixed step). The Debug runs are compared with each other and with a Release build's, which
# scripts/test builds (spacetd alone) and names in SPACETD_RELEASE_SPACETD; without it the
# Debug-against-Release tests report themselves skipped.
#
# Run as `cmake -DFIRST=<program> -DSECOND=<program or RELEASE> -DDATA=<folder> -P SameTrace.cmake
# -- <spacetd arguments>`, this file is the comparison.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
  set(arguments "")
  set(seen_separator FALSE)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE 1 ${last})
    if(seen_separator)
      string(REPLACE ";" "\\;" argument "${CMAKE_ARGV${i}}")
      list(APPEND arguments "${argument}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
      set(seen_separator TRUE)
    endif()
  endforeach()
  if(SECOND STREQUAL "RELEASE")
    set(SECOND "$ENV{SPACETD_RELEASE_SPACETD}")
    if(NOT SECOND OR NOT EXISTS "${SECOND}")
      message(FATAL_ERROR "skipped: no Release build of spacetd (scripts/test builds one and sets SPACETD_RELEASE_SPACETD)")
    endif()
  endif()
  set(traces "")
  foreach(run 1 2)
    if(run EQUAL 1)
      set(program "${FIRST}")
    else()
      set(program "${SECOND}")
    endif()
    file(REMOVE_RECURSE "${DATA}/${run}")
    execute_process(COMMAND "${program}" ${arguments} --trace --data-dir "${DATA}/${run}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 240)
    message(NOTICE "run ${run}: ${program}\n${output}")
    if(NOT code STREQUAL "0")
      message(FATAL_ERROR "run ${run} exited with ${code}")
    endif()
    if(output MATCHES "Sanitizer|runtime error:")
      message(FATAL_ERROR "run ${run}: a sanitizer reported a fault")
    endif()
    if(NOT output MATCHES "trace: ([0-9]+) fixed steps, hash ([0-9a-f]+)")
      message(FATAL_ERROR "run ${run} printed no trace")
    endif()
    if(CMAKE_MATCH_1 LESS 60)
      message(FATAL_ERROR "run ${run} ran only ${CMAKE_MATCH_1} fixed steps")
    endif()
    list(APPEND traces "${CMAKE_MATCH_0}")
  endforeach()
  list(GET traces 0 first)
  list(GET traces 1 second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "the runs differ: \"${first}\" then \"${second}\"")
  endif()
  message(NOTICE "both runs: ${first}")
  return()
endif()

set(SPACETD_SAME_TRACE ${CMAKE_CURRENT_LIST_FILE})
# spacetd_same_trace(<name> <RELEASE or DEBUG> <spacetd arguments...>)
function(spacetd_same_trace name against)
  if(against STREQUAL "RELEASE")
    set(second RELEASE)
  else()
    set(second $<TARGET_FILE:spacetd>)
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFIRST=$<TARGET_FILE:spacetd> -DSECOND=${second}
            -DDATA=${CMAKE_BINARY_DIR}/test-data/${name} -P ${SPACETD_SAME_TRACE} -- ${ARGN})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
                       SKIP_REGULAR_EXPRESSION "skipped: no Release build" TIMEOUT 600)
endfunction()

foreach(against DEBUG RELEASE)
  string(TOLOWER ${against} build)
  spacetd_same_trace(spacetd_same_trace_demo_${build} ${against} --headless --demo --seconds 5 --seed 9)
  spacetd_same_trace(spacetd_same_trace_battle_${build} ${against} --headless --scene 1 --seed 4
                     --script ${CMAKE_SOURCE_DIR}/assets/Battle/DemoScript.txt)
  spacetd_same_trace(spacetd_same_trace_enemy_demo_${build} ${against} --headless --scene 5 --seed 4
                     --script ${CMAKE_SOURCE_DIR}/tests/enemies/EnemyDemoScript.txt)
  spacetd_same_trace(spacetd_same_trace_campaign2_${build} ${against} --headless --scene 3 --seed 4
                     --script ${CMAKE_SOURCE_DIR}/assets/Campaign2/DemoScript.txt)
endforeach()
