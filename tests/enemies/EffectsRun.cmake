# The bullet job demo played headless: the per-bullet variant and the job variant in turn, every
# bullet kept inside the box and thrown elsewhere when its ray meets a rock.
spacetd_checked_test(spacetd_headless_bullet_jobs
  COMMAND spacetd --headless --scene 7 --script ${CMAKE_SOURCE_DIR}/tests/enemies/BulletJobsScript.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/bullet-jobs
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "variant jobs, 3000 flying, 3000 inside the box, respawned by ray hits [1-9][0-9]*.*variant simple, 3000 flying, 3000 inside the box, respawned by ray hits [1-9][0-9]*.*variant jobs, 3000 flying, 3000 inside the box")

if(TARGET spacetd_window)
  # The same two variants in a real window on a virtual X screen, every bullet drawn (the job
  # variant's through its own instanced draws).
  spacetd_checked_test(spacetd_window_bullet_jobs
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:spacetd> --scene 7
            --script ${CMAKE_SOURCE_DIR}/tests/enemies/BulletJobsWindow.txt --data-dir ${CMAKE_BINARY_DIR}/test-data/bullet-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "variant simple, 3000 flying.*meshInstances [3-9][0-9][0-9][0-9].*variant jobs, 3000 flying.*meshInstances [3-9][0-9][0-9][0-9]")

  # The battle's effects: a portal at a wave's arrival, an explosion at a kill, a dissolving wreck;
  # each shot is drawn with particles, effect draws and bloom.
  spacetd_checked_test(spacetd_window_battle_effects
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:spacetd> --scene 5
            --script ${CMAKE_SOURCE_DIR}/tests/enemies/EffectsWindow.txt --data-dir ${CMAKE_BINARY_DIR}/test-data/effects-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "effectcam portal.*effectDraws [1-9][0-9]* particles [1-9][0-9]* sky 1 bloom 1.*effectcam explosion.*effectDraws [1-9][0-9]* particles [1-9][0-9]* sky 1 bloom 1.*effectcam dissolve.*effectDraws [1-9][0-9]* particles [1-9][0-9]* sky 1 bloom 1")
endif()
