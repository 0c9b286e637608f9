# The pause menu played headless in the battle: the MENU button opens it and stops the game, its
# slider changes the sensitivity, Continue closes it, and the back key opens and closes it.
spacetd_checked_test(spacetd_headless_pause_menu
  COMMAND spacetd --headless --scene 1 --script ${CMAKE_SOURCE_DIR}/tests/frontend/PauseMenuScript.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/pause-menu
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "PauseMenu: active=no.*PauseMenu: active=yes visible=yes.*SensitivityText: Sensitivity: x1.0.*SensitivityText: Sensitivity: x[1-9]\\.[0-9].*PauseMenu: active=no.*PauseMenu: active=yes.*PauseMenu: active=no.*scene Battle: [0-9]+ frames, 2\\.[0-9]+ s of game time"
  FAIL "Sensitivity: x1.0\nPauseCanvas/PauseMenu/SensitivityText: Sensitivity: x1.0")

# The settings window's tabs, the pause menu and the loading screen in a real window on a virtual
# X screen; the screenshots land in the build folder.
if(TARGET spacetd_window)
  spacetd_checked_test(spacetd_window_settings_and_pause
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:spacetd> --scene 1
            --script ${CMAKE_SOURCE_DIR}/tests/frontend/SettingsWindow.txt --data-dir ${CMAKE_BINARY_DIR}/test-data/settings-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "SensitivityText: Sensitivity: x1.0.*PauseMenu: active=no.*Continue: Loading: [0-9]+%")
endif()
