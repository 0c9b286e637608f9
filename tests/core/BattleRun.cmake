# The battle scene played headless by the demo script: round 1 of level 1 runs from the start
# button through its waves to the results; collecting pays the reward, both autosaves are in
# saves.bin, the round is in stats.bin and round 2 is the one offered next.
spacetd_checked_test(spacetd_headless_battle
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/battle' && exec '$<TARGET_FILE:spacetd>' --headless --scene 1 --script '${CMAKE_SOURCE_DIR}/assets/Battle/DemoScript.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/battle'"
  PASS "Hud/Caption: Outer Belt, Round #1.*Hud/Results shown at [0-9.]+ s.*results: score [1-9][0-9]* \\(kills [1-9][0-9]*, accuracy 0\\.[0-9]+, time [0-9.]+ s\\), total 0 \\+ [1-9][0-9]*, stars 3, reward [1-9][0-9]* credits [0-9]+ crystals\n.*economy: credits [1-9][0-9]*, crystals [0-9]+, score [1-9][0-9]*.*round: level 1 \\(Level01\\), round 2 of 3, finished, furthest level 1 round 2.*saves.bin: \"After finish\" \\(level 1 round 1, finished, credits [1-9][0-9]*\\); \"Before start\" \\(level 1 round 1, credits 0\\);\nstats.bin: level 1 round 1: last [1-9][0-9]*, my best [1-9][0-9]* by Commander \\(one record\\);\nHud/Caption: Outer Belt, Round #2")

# The same scene in a real window on a virtual X screen, played with the mouse.
if(TARGET spacetd_window)
  spacetd_checked_test(spacetd_window_battle_mouse
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:spacetd> --scene 1
            --script ${CMAKE_SOURCE_DIR}/tests/core/BattleWindow.txt --data-dir ${CMAKE_BINARY_DIR}/test-data/battle-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "turret: [^\n]* yaw 0\\.0,[^\n]*\nturret: [^\n]* yaw [1-9][0-9]*\\.[0-9],[^\n]*\neconomy: [^\n]* shots [1-9][0-9]*,")
endif()
