# The first round of level 5 in the battle scene, the turrets silent: a suicider of the level's
# waves reaches the station and rams it, and the station loses exactly its explosion damage at
# the round's ship level, 120 + 15 x 6 = 210.
spacetd_checked_test(spacetd_headless_level_ram
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/level-ram' && exec '$<TARGET_FILE:spacetd>' --headless --scene 1 --script '${CMAKE_SOURCE_DIR}/tests/enemies/LevelRamScript.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/level-ram'"
  PASS "Hud/Caption: Ember Reach, Round #1.*rams: 0\n.*rams: [1-9][0-9]*\nram: Suicider[^\n]* level 6 hit [^\n]* for 210\\.0: health [0-9.]+ -> [0-9.]+ \\(lost 210\\.0\\)")
