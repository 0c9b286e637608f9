# The battle scene played headless by the demo script: the dummy goes down and the economy
# has counted shots, hits and the kill.
add_test(NAME spacetd_headless_battle
  COMMAND spacetd --headless --scene 1 --script ${CMAKE_SOURCE_DIR}/assets/Battle/DemoScript.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/battle)
set_tests_properties(spacetd_headless_battle PROPERTIES
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS_REGULAR_EXPRESSION "Dummy1: down.*economy: credits 0, crystals 0, score [1-9][0-9]*, round credits [1-9][0-9]*, shots [1-9][0-9]*, hits [1-9][0-9]*, kills [1-9]")
