# Round 1 with the desktop controls: the mouse aims by moving and fires with its left button held
# on the play area, and an enemy falls within the first half minute of fire (two spells of 15 s
# after the first lead marker: on a busy machine the first kill can come in the second).
set(desktop_mouse_pass "turret: [^\n]* yaw 0\\.0,[^\n]*\nturret: [^\n]* yaw -?[1-9][0-9]*\\.[0-9],[^\n]*\n.*aim: [^\n]*\n(economy: [^\n]*\n)?economy: [^\n]* shots [1-9][0-9]*, hits [1-9][0-9]*, kills [1-9]")
spacetd_checked_test(spacetd_headless_desktop_mouse
  COMMAND $<TARGET_FILE:spacetd> --headless --scene 1 --script ${CMAKE_SOURCE_DIR}/tests/rounds/DesktopMouse.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/desktop-mouse
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "${desktop_mouse_pass}")
if(TARGET spacetd_window)
  spacetd_checked_test(spacetd_window_desktop_mouse
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:spacetd> --scene 1
            --script ${CMAKE_SOURCE_DIR}/tests/rounds/window/DesktopMouse.txt --data-dir ${CMAKE_BINARY_DIR}/test-data/desktop-mouse-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 270
    PASS "${desktop_mouse_pass}")
endif()
