# Runs of the real spacetd binary on bad input and a taken data folder.

# A second game on a data folder another holds says so and exits without touching it.
spacetd_checked_test(spacetd_second_game_on_a_folder_exits
  COMMAND sh -c "mkdir -p '${CMAKE_BINARY_DIR}/test-data/locked' && exec flock '${CMAKE_BINARY_DIR}/test-data/locked/lock' '$<TARGET_FILE:spacetd>' --headless --demo --seconds 0.1 --data-dir '${CMAKE_BINARY_DIR}/test-data/locked'"
  EXIT 3
  PASS "another game is already using the data folder"
  FAIL "probes launched")

# A bad value on line 4 stops the run before line 1 has run a frame.
file(WRITE ${CMAKE_BINARY_DIR}/test-data/late-bad-wait.txt "wait 0.1\nlog first line ran\nwait 0.1\nwait -1\n")
spacetd_checked_test(spacetd_script_values_checked_before_the_run
  COMMAND spacetd --headless --demo --script ${CMAKE_BINARY_DIR}/test-data/late-bad-wait.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/late-bad-wait
  EXIT 2
  PASS "late-bad-wait.txt:4: -1 is out of range"
  FAIL "first line ran")

spacetd_checked_test(spacetd_script_must_be_a_regular_file
  COMMAND spacetd --headless --demo --script /dev/zero --data-dir ${CMAKE_BINARY_DIR}/test-data/dev-zero
  EXIT 2
  PASS "/dev/zero: is not a regular file")

spacetd_checked_test(spacetd_huge_seconds_are_refused
  COMMAND spacetd --headless --demo --seconds 1e300 --data-dir ${CMAKE_BINARY_DIR}/test-data/huge-seconds
  EXIT 2
  PASS "--seconds needs a number of seconds from 0 to 86400")
