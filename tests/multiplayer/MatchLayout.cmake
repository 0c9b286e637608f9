# The match's in-game buttons leave the middle of the bottom edge free: the player's turret and
# its spot number (44 wide, its left edge between 570 and 669) stand between INVENTORY (ending at
# 560) and NEXT TURRET (starting at 720).
if(TARGET spacetd_window)
  set(MATCH_BUTTONS_DIR ${CMAKE_BINARY_DIR}/test-data/match-buttons-window)
  spacetd_checked_test(spacetd_window_match_buttons
    COMMAND sh -c "rm -rf '${MATCH_BUTTONS_DIR}' && mkdir -p '${MATCH_BUTTONS_DIR}' && cd '${MATCH_BUTTONS_DIR}' && xvfb-run -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:spacetd>' --script '${CMAKE_SOURCE_DIR}/tests/multiplayer/MatchButtonsWindow.txt' --data-dir '${MATCH_BUTTONS_DIR}/data' && test -s match-buttons.png && echo screenshots taken"
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "rect Match/Hud/Inventory 380 16 180 56\nrect Match/Hud/SwitchTurret 720 16 180 56\nrect Match/SpotNumbers/Spot0 (5[7-9][0-9]|6[0-6][0-9]) [0-9]+ 44 44\n.*screenshots taken")
endif()
