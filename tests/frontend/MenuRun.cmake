# The game from the main menu, headless: nickname, new campaign, loading screen, round 1, the
# pause menu back to the menu, the "After finish" autosave from the load window, round 2.
spacetd_checked_test(spacetd_headless_menu_path
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/menu-path' && exec '$<TARGET_FILE:spacetd>' --headless --scene 0 --script '${CMAKE_SOURCE_DIR}/assets/Menu/PathScript.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/menu-path'"
  TIMEOUT 270
  PASS "menu: windows open: none[^\n]*. 0 saves\nMenu/Main/NewGame: NEW GAME\nMenu/NewGame/Name: Тестер\nCanvasFader/DarkFader/Continue: Loading: [0-9]+%\nCanvasFader/DarkFader/Continue: Completed\nHud/Caption: Outer Belt, Round #1\n.*round: level 1 \\(Level01\\), round 2 of 3, finished[^\n]*\neconomy: [^\n]*\nPauseCanvas/PauseMenu: active=yes visible=yes\nMenu/Main/NewGame: NEW GAME\n.*load list: \"1 - 1 After finish\" by Тестер \\(credits [1-9][0-9]*[^\n]*\"1 - 1 Before start\" by Тестер \\(credits 0, crystals 0\\).\n.*Hud/Caption: Outer Belt, Round #2\nround: level 1 \\(Level01\\), round 2 of 3, new")

# The same path in a real window on a virtual X screen, with the mouse, checked on screenshots.
if(TARGET spacetd_window)
  find_package(PNG REQUIRED)
  add_executable(shot_check ${CMAKE_SOURCE_DIR}/tests/frontend/window/ShotCheck.cpp
                 ${CMAKE_SOURCE_DIR}/src/backend/gl/PngImage.cpp)
  target_link_libraries(shot_check PRIVATE platform_storage PNG::PNG)
  spacetd_target_defaults(shot_check)
  spacetd_checked_test(spacetd_window_menu_path
    COMMAND ${CMAKE_SOURCE_DIR}/tests/frontend/window/menu-window.sh $<TARGET_FILE:spacetd> $<TARGET_FILE:shot_check>
            ${CMAKE_SOURCE_DIR}/tests/frontend/window/MenuWindow.txt ${CMAKE_BINARY_DIR}/test-data/menu-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "menu window path: PASS")
endif()
