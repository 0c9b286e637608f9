# The match process tests start the built spacetd-server and spacetd programs, so build them first.
if(TARGET test_multiplayer)
  if(TARGET spacetd-server)
    add_dependencies(test_multiplayer spacetd-server)
  endif()
  add_dependencies(test_multiplayer spacetd)
endif()

# The match in a real window on a virtual X screen, offline from the multiplayer screen: the
# count-in, the mode's in-game buttons, ping and clock, and the results window after the master's
# end. The screenshots land in the build folder's test-data/match-window.
if(TARGET spacetd_window)
  spacetd_checked_test(spacetd_window_match_results
    COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
            SPACETD_REGIONS=${CMAKE_SOURCE_DIR}/tests/multiplayer/NoServerRegions.txt
            sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/match-window' && mkdir -p '${CMAKE_BINARY_DIR}/test-data/match-window' && cd '${CMAKE_BINARY_DIR}/test-data/match-window' && exec xvfb-run -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:spacetd>' --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/multiplayer/ResultsWindow.txt' --data-dir data"
    TIMEOUT 900
    PASS "mp: counting at frame.*Match/Hud/Upgrades: active=yes[^\n]*\nMatch/Hud/Shop: active=yes.*results: victory\nresults: 1\\. Solo score 120 kills 0 accuracy 0% shots 0 hits 0\nresults: 2\\. Mirel score 0")
endif()

# Two players in windows on one virtual X screen against the real room server, from the main
# menu's multiplayer button to the results window on both; the guest's room screen and both
# results windows are checked on the screenshots in the build folder's test-data/match-two-windows.
if(TARGET spacetd_window AND TARGET shot_check AND TARGET spacetd-server)
  spacetd_checked_test(spacetd_window_match_two_players
    COMMAND ${CMAKE_SOURCE_DIR}/tests/multiplayer/window/match-two-windows.sh $<TARGET_FILE:spacetd> $<TARGET_FILE:spacetd-server>
            $<TARGET_FILE:shot_check> ${CMAKE_BINARY_DIR}/test-data/match-two-windows
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "match two windows: PASS")
endif()

# Two players in windows on one virtual X screen against the real room server, from the main
# menu into a warp-gate match: the ring's gates and the enemy ships drawn where the game says they
# stand, the feed's gate line and the gates counter read by OCR, and the same victory on both.
# The screenshots land in the build folder's test-data/warp-two-windows.
if(TARGET spacetd_window AND TARGET shot_check AND TARGET spacetd-server)
  spacetd_checked_test(spacetd_window_warp_two_players
    COMMAND ${CMAKE_SOURCE_DIR}/tests/multiplayer/window/warp-two-windows.sh $<TARGET_FILE:spacetd> $<TARGET_FILE:spacetd-server>
            $<TARGET_FILE:shot_check> ${CMAKE_BINARY_DIR}/test-data/warp-two-windows
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "warp two windows: PASS")
endif()
