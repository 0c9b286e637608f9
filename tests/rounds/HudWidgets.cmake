# The HUD widgets reached from the main menu, played headless in a fresh data folder (the hint
# shows on a player's first runs only). The screenshot goes beside the data folder.
set(HUD_WIDGETS_DIR ${CMAKE_BINARY_DIR}/test-data/hud-widgets)
set(hud_widgets_pass "Menu/Main/Hint: active=yes visible=yes.*New here\\? Start with NEW GAME.*Hud/Cursor: active=no.*Hud/Transition: active=no.*Hud/Cursor: active=yes.*widgets: pulse 3 at 1\\.00.*Hud/Cursor: active=no.*Hud/RoundMessage: active=no.*Hud/Cursor: active=yes.*Hud/RoundMessage: active=yes.*preview yaw 310\\.0.*task bar 0\\.00.*last screenshot /\\.\\./Screenshots/[0-9-]+ [0-9-]+\\.png")
spacetd_checked_test(spacetd_headless_hud_widgets
  COMMAND sh -c "rm -rf '${HUD_WIDGETS_DIR}' && exec '$<TARGET_FILE:spacetd>' --headless --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/rounds/HudWidgetsScript.txt' --data-dir '${HUD_WIDGETS_DIR}/data'"
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "${hud_widgets_pass}")
if(TARGET spacetd_window)
  set(HUD_WIDGETS_WINDOW_DIR ${CMAKE_BINARY_DIR}/test-data/hud-widgets-window)
  spacetd_checked_test(spacetd_window_hud_widgets
    COMMAND sh -c "rm -rf '${HUD_WIDGETS_WINDOW_DIR}' && mkdir -p '${HUD_WIDGETS_WINDOW_DIR}' && cd '${HUD_WIDGETS_WINDOW_DIR}' && xvfb-run -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:spacetd>' --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/rounds/HudWidgetsScript.txt' --data-dir '${HUD_WIDGETS_WINDOW_DIR}/data' && test -s menu-hint.png && test -s hud-pulse.png && test -s hud-upgrade.png && test -s hud-tasks.png && ls Screenshots | grep -q png && echo screenshot file written"
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "${hud_widgets_pass}.*screenshot file written")
endif()
