# The results window stands under the credits and the station's health: its top edge (7 + 561 =
# 568 from the bottom) is below both panels (605 and 614), so the reward and the purse read
# together.
if(TARGET spacetd_window)
  set(RESULTS_LAYOUT_DIR ${CMAKE_BINARY_DIR}/test-data/results-layout-window)
  spacetd_checked_test(spacetd_window_results_layout
    COMMAND sh -c "rm -rf '${RESULTS_LAYOUT_DIR}' && mkdir -p '${RESULTS_LAYOUT_DIR}' && cd '${RESULTS_LAYOUT_DIR}' && xvfb-run -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:spacetd>' --scene 1 --script '${CMAKE_SOURCE_DIR}/tests/rounds/ResultsLayoutWindow.txt' --data-dir '${RESULTS_LAYOUT_DIR}/data' && test -s results-layout.png && echo screenshots taken"
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "rect Hud/Results 281 7 718 561\nrect Hud/Resources 20 605 280 90\nrect Hud/StationHealth 955 614 300 22\ntextfit: [1-9][0-9]* texts, 0 outside their boxes\n.*screenshots taken")
endif()
