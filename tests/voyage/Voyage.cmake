# The voyage's process tests start the built spacetd-server, spacetd-boards and spacetd programs,
# so build them first.
if(TARGET test_voyage)
  foreach(program spacetd-server spacetd-boards spacetd)
    if(TARGET ${program})
      add_dependencies(test_voyage ${program})
    endif()
  endforeach()
endif()

# Two players in windows on one virtual X screen against the real room server, from the main
# menu's multiplayer screen into the co-op voyage: the commander chooser, the seat markers and a
# seat claimed by clicking one, the seat window, the turret firing and the commander's line are
# checked on the screenshots in the build folder's test-data/voyage-two-windows.
if(TARGET spacetd_window AND TARGET shot_check AND TARGET spacetd-server)
  spacetd_checked_test(spacetd_window_voyage_two_players
    COMMAND ${CMAKE_SOURCE_DIR}/tests/voyage/window/voyage-two-windows.sh $<TARGET_FILE:spacetd> $<TARGET_FILE:spacetd-server>
            $<TARGET_FILE:shot_check> ${CMAKE_BINARY_DIR}/test-data/voyage-two-windows
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "voyage two windows: PASS")
endif()

# The same two windows fly the whole voyage to the boss: its arrival, its modules breaking and
# burning, and the victory (screenshots in test-data/voyage-boss-windows).
if(TARGET spacetd_window AND TARGET shot_check AND TARGET spacetd-server)
  spacetd_checked_test(spacetd_window_voyage_boss
    COMMAND ${CMAKE_SOURCE_DIR}/tests/voyage/window/voyage-boss-windows.sh $<TARGET_FILE:spacetd> $<TARGET_FILE:spacetd-server>
            $<TARGET_FILE:shot_check> ${CMAKE_BINARY_DIR}/test-data/voyage-boss-windows
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "voyage boss windows: PASS")
endif()

# One player in a window from the main menu into the co-op voyage's asteroid field: the cloud bank
# at the field's edge, the commander's warning, the field's sky and a rock shot to pieces, checked
# on the screenshots in the build folder's test-data/voyage-field-window.
if(TARGET spacetd_window AND TARGET shot_check AND TARGET spacetd-server)
  spacetd_checked_test(spacetd_window_voyage_field
    COMMAND ${CMAKE_SOURCE_DIR}/tests/voyage/window/voyage-field-window.sh $<TARGET_FILE:spacetd> $<TARGET_FILE:spacetd-server>
            $<TARGET_FILE:shot_check> ${CMAKE_BINARY_DIR}/test-data/voyage-field-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 300
    PASS "voyage field window: PASS")
endif()

# The rescue in two windows: from the main menu to the derelict, both dropships out, the rescue's
# crew line over the objective bar on both screenshots in test-data/voyage-rescue-windows.
if(TARGET spacetd_window AND TARGET shot_check AND TARGET spacetd-server)
  spacetd_checked_test(spacetd_window_voyage_rescue
    COMMAND ${CMAKE_SOURCE_DIR}/tests/voyage/window/voyage-rescue-windows.sh $<TARGET_FILE:spacetd> $<TARGET_FILE:spacetd-server>
            $<TARGET_FILE:shot_check> ${CMAKE_BINARY_DIR}/test-data/voyage-rescue-windows
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "voyage rescue windows: PASS")
endif()
