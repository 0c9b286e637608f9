# Runs of the real spacetd binary, headless.

# The demo moves: probes go out and the trace leaves its start value (a run that never stepped
# prints "0 probes launched" and the hash it began with, 14650fb0739d0383).
spacetd_checked_test(spacetd_headless_demo
  COMMAND spacetd --headless --demo --seconds 3 --seed 9 --data-dir ${CMAKE_BINARY_DIR}/test-data/demo
  PASS "demo: [1-9][0-9]* probes launched, trace hash [0-9a-f]+"
  FAIL "trace hash 14650fb0739d0383")

file(WRITE ${CMAKE_BINARY_DIR}/test-data/bad-script.txt "wait 0.1\njump 3\n")
spacetd_checked_test(spacetd_headless_bad_script
  COMMAND spacetd --headless --demo --script ${CMAKE_BINARY_DIR}/test-data/bad-script.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/bad
  EXIT 2
  PASS "bad-script.txt:2: unknown command \"jump\""
  FAIL "probes launched")
