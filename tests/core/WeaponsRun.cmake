# The weapons and aiming scripts, headless: a captured lead marker lets a gun hit a crossing
# ship that the same gun misses aimed at the ship itself, and a laser and a rocket turret each
# clear round 1 of moving ships with their hits counted.
foreach(run IN ITEMS LeadScript LaserRound RocketRound)
  set(weapons_${run}_command ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
      sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/weapons-${run}' && exec '$<TARGET_FILE:spacetd>' --headless --scene 1 --script '${CMAKE_SOURCE_DIR}/assets/Battle/${run}.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/weapons-${run}'")
endforeach()

spacetd_checked_test(spacetd_weapons_lead_markers
  COMMAND ${weapons_LeadScript_command}
  PASS "aim: ship id 0, marker of Led\nhealth: Led lost [1-9][0-9.]*\neconomy: [^\n]*hits [1-9][0-9]*,[^\n]*\naim: ship id 65535[^\n]*\nhealth: Unled lost 0\n")

spacetd_checked_test(spacetd_weapons_laser_round
  COMMAND ${weapons_LaserRound_command}
  PASS "Hud/Results shown at [0-9.]+ s\neconomy: [^\n]*shots [1-9][0-9]*, hits 0, kills [1-9][0-9]*, accuracy 0\\.[0-9]+, laser hits [1-9][0-9]*\\.[0-9]+\nturret: Annihilator in slot 1")

spacetd_checked_test(spacetd_weapons_rocket_round
  COMMAND ${weapons_RocketRound_command}
  PASS "Hud/Results shown at [0-9.]+ s\neconomy: [^\n]*shots [1-9][0-9]*, hits [1-9][0-9]*, kills [1-9][0-9]*,[^\n]*\nturret: Hydra in slot 1")

# In a real window: the picture holds the ships' cursor frames and lead markers, an arrow on the
# edge for the ship off screen, a laser beam and a rocket with its trail (effect draws).
if(TARGET spacetd_window)
  spacetd_checked_test(spacetd_window_weapons
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:spacetd> --scene 1
            --script ${CMAKE_SOURCE_DIR}/tests/core/WeaponsWindow.txt --data-dir ${CMAKE_BINARY_DIR}/test-data/weapons-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "effectDraws [2-9][^\n]*\neconomy: [^\n]*shots [1-9][0-9]*,")
endif()
