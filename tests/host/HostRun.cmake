# Runs of the real spacetd binary, headless.
add_test(NAME spacetd_headless_demo
  COMMAND spacetd --headless --demo --seconds 3 --seed 9 --data-dir ${CMAKE_BINARY_DIR}/test-data/demo)
set_tests_properties(spacetd_headless_demo PROPERTIES PASS_REGULAR_EXPRESSION "demo: [0-9]+ probes launched, trace hash [0-9a-f]+")

file(WRITE ${CMAKE_BINARY_DIR}/test-data/bad-script.txt "wait 0.1\njump 3\n")
add_test(NAME spacetd_headless_bad_script
  COMMAND spacetd --headless --demo --script ${CMAKE_BINARY_DIR}/test-data/bad-script.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/bad)
set_tests_properties(spacetd_headless_bad_script PROPERTIES
  PASS_REGULAR_EXPRESSION "bad-script.txt:2: unknown command \"jump\"")
