# The enemy demonstration played headless: pooled flocks of fighters, frigates and cruisers attack
# the station; its automatic turrets shoot ships of every kind down, each death is reported once
# and paid, the station regenerates and buys its upgrades, and its fall ends the battle once.
spacetd_checked_test(spacetd_headless_enemy_demo
  COMMAND spacetd --headless --scene 5 --script ${CMAKE_SOURCE_DIR}/tests/enemies/EnemyDemoScript.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/enemy-demo
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "Fighter [1-9][0-9]*/[0-9]+ down \\(pool [0-9]+\\), Frigate [1-9][0-9]*/[0-9]+ down \\(pool [0-9]+\\), Cruiser [1-9][0-9]*/[0-9]+ down.*battle: every death raised one ship-death event and paid.*score [1-9][0-9]*, round credits [1-9][0-9]*.*regenerated [1-9][0-9.]*.*hull upgraded.*repair upgraded.*battle over at [0-9.]+ s \\(raised 1 time\\), death explosions [1-9]")

# The same battle drawn in a real window on a virtual X screen.
if(TARGET spacetd_window)
  spacetd_checked_test(spacetd_window_enemy_demo
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:spacetd> --scene 5
            --script ${CMAKE_SOURCE_DIR}/tests/enemies/EnemyDemoWindow.txt --data-dir ${CMAKE_BINARY_DIR}/test-data/enemy-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "enemies: [1-9][0-9]* in flight.*render views [1-9][0-9]* meshDraws [1-9][0-9]* meshInstances [1-9][0-9]* .*sky 1.*bounds Outpost/StationModel/Station/Core -?[0-9]+ -?[0-9]+ [1-9][0-9]* [1-9][0-9]*")
endif()

# A carrier launching, a cube splitting and the worm latched onto the station, staged close to
# the camera in the window (screenshots carrier-launch.png, cube-split.png, worm-station.png).
if(TARGET spacetd_window)
  spacetd_checked_test(spacetd_window_enemy_staging
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:spacetd> --scene 5
            --script ${CMAKE_SOURCE_DIR}/tests/enemies/EnemyStagingWindow.txt --data-dir ${CMAKE_BINARY_DIR}/test-data/enemy-staging
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "staged Carrier.*staged Cube.*struck Cube.*staged Worm.*enemies: [1-9][0-9]* in flight.*CubeSmall Zazu [1-9].*Worm Worm 1")
endif()

# A suicider rams the station: its charge, its run, the station's loss of its explosion damage,
# and no death event or pay.
spacetd_checked_test(spacetd_headless_suicider_ram
  COMMAND spacetd --headless --scene 5 --script ${CMAKE_SOURCE_DIR}/tests/enemies/RamScript.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/suicider-ram
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "turrets off: [1-9].*staged Suicider.*Suicider Charge 1.*Suicider Suicide 1.*ship-death events 0, ships destroyed 0, shot down by the turrets 0, back in their pools 1 \\(rammed the station 1\\).*every death raised one ship-death event and paid.*damage taken 120\\.0")

# The same ram in a real window: the blast is drawn on the station where the ram landed (ram-run.png
# and ram-blast.png in test-data/ram-window), and the station loses the explosion's damage.
if(TARGET spacetd_window)  # shot_check is made with the window tests (tests/frontend/MenuRun.cmake)
  spacetd_checked_test(spacetd_window_suicider_ram
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/enemies/ram-window.sh $<TARGET_FILE:spacetd> $<TARGET_FILE:shot_check>
            ${CMAKE_SOURCE_DIR}/tests/enemies/RamWindow.txt ${CMAKE_BINARY_DIR}/test-data/ram-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "health: Outpost lost 0\n.*ram: Suicider level 0 hit Outpost for 120\\.0: health 1200\\.0 -> 1080\\.0 \\(lost 120\\.0\\).*health: Outpost lost 120\n.*rammed the station 1.*the blast is drawn where the ram landed")
endif()
