# The real window: spacetd under Xvfb with the software renderer, and the proof that headless
# runs never load SDL or GL.

# spacetd itself never links SDL or GL: only the window module does.
spacetd_checked_test(spacetd_links_no_window_libraries COMMAND readelf -d $<TARGET_FILE:spacetd>
  PASS "NEEDED"
  FAIL "libSDL2|libGL|libOpenGL|libGLX|libfreetype|spacetd_window")

# A headless run loads none of them either (the dynamic loader lists every library it opens).
spacetd_checked_test(spacetd_headless_loads_no_window_libraries
  COMMAND env LD_DEBUG=files $<TARGET_FILE:spacetd> --headless --demo --seconds 1 --seed 3
          --data-dir ${CMAKE_BINARY_DIR}/test-data/headless-libraries
  PASS "demo: [1-9][0-9]* probes launched"
  FAIL "libSDL2|libGL|libGLX|libfreetype|spacetd_window")

# Without a display the window says so in one line and points to --headless.
spacetd_checked_test(spacetd_without_display_points_to_headless
  COMMAND env -u DISPLAY -u WAYLAND_DISPLAY $<TARGET_FILE:spacetd> --data-dir ${CMAKE_BINARY_DIR}/test-data/no-display
  EXIT 1
  PASS "^spacetd: no display found. run with --headless[^\n]*\n$")

if(TARGET spacetd_window)
  # The window check drives a real window on a virtual X screen and looks at its screenshots.
  add_executable(window_check ${CMAKE_SOURCE_DIR}/tests/backend/window/WindowCheck.cpp
                 ${CMAKE_SOURCE_DIR}/src/backend/gl/PngImage.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/window/WindowRun.cpp)
  target_link_libraries(window_check PRIVATE platform_storage PNG::PNG GTest::gtest Threads::Threads)
  target_compile_definitions(window_check PRIVATE
    SPACETD_EXECUTABLE="$<TARGET_FILE:spacetd>"
    SPACETD_CHECK_SCRIPT="${CMAKE_SOURCE_DIR}/tests/backend/window/window-check.script"
    SPACETD_CHECK_FOLDER="${CMAKE_BINARY_DIR}/test-data/window-check")
  spacetd_target_defaults(window_check)
  target_include_directories(window_check PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(window_check spacetd spacetd_window)
  spacetd_checked_test(spacetd_window_check
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:window_check> TIMEOUT 900)

  # The graphics settings in a real window: shadows, quality levels and bloom change the pictures.
  add_executable(graphics_check ${CMAKE_SOURCE_DIR}/tests/backend/window/GraphicsCheck.cpp
                 ${CMAKE_SOURCE_DIR}/src/backend/gl/PngImage.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/window/WindowRun.cpp)
  target_link_libraries(graphics_check PRIVATE platform_storage PNG::PNG GTest::gtest Threads::Threads)
  target_compile_definitions(graphics_check PRIVATE
    SPACETD_EXECUTABLE="$<TARGET_FILE:spacetd>"
    SPACETD_CHECK_SCRIPT="${CMAKE_SOURCE_DIR}/tests/backend/window/graphics-check.script"
    SPACETD_CHECK_FOLDER="${CMAKE_BINARY_DIR}/test-data/graphics-check")
  spacetd_target_defaults(graphics_check)
  target_include_directories(graphics_check PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(graphics_check spacetd spacetd_window)
  spacetd_checked_test(spacetd_window_graphics_check
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:graphics_check> TIMEOUT 900)

  # The game's own scenes in the window: the battle and the enemy demonstration, judged by their
  # screenshots (a lit scene, the HUD buttons' colours, labels inside their buttons).
  add_executable(scene_check ${CMAKE_SOURCE_DIR}/tests/backend/window/SceneCheck.cpp
                 ${CMAKE_SOURCE_DIR}/src/backend/gl/PngImage.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/window/WindowRun.cpp)
  target_link_libraries(scene_check PRIVATE platform_storage PNG::PNG GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(scene_check PRIVATE
    SPACETD_EXECUTABLE="$<TARGET_FILE:spacetd>" SPACETD_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SPACETD_CHECK_FOLDER="${CMAKE_BINARY_DIR}/test-data/scene-check")
  spacetd_target_defaults(scene_check)
  target_include_directories(scene_check PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(scene_check spacetd spacetd_window)
  foreach(suite Battle EnemyDemo Deaths HudSettings)
    string(TOLOWER ${suite} lower)
    spacetd_checked_test(spacetd_window_${lower}_pictures
      COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:scene_check> --gtest_filter=${suite}.*
      ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
      PASS "\\[  PASSED  \\] [1-9]")
  endforeach()

  # A display that cannot be reached gets the same one-line answer, not an invisible window.
  spacetd_checked_test(spacetd_unreachable_display_points_to_headless
    COMMAND env -u WAYLAND_DISPLAY DISPLAY=:7719 $<TARGET_FILE:spacetd> --data-dir ${CMAKE_BINARY_DIR}/test-data/no-display
    EXIT 1
    PASS "^spacetd: cannot open a window \\([^\n]*\\). run with --headless to play without a window\n$")
  # The system's display, D-Bus and GL driver libraries keep allocations for the life of the
  # process (some from modules already unloaded, so no suppression can name them): leak checks
  # stay on for everything else.
  if(SPACETD_SANITIZE)
    set_property(TEST spacetd_window_check spacetd_window_graphics_check spacetd_unreachable_display_points_to_headless
                 spacetd_window_battle_pictures spacetd_window_enemydemo_pictures
                 APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()

# The parts of the backend that need no window: fonts, interface batching, effect geometry, sprite
# sheets, PNG files, SDL event translation, the sound device's mixing and the frame cap. They
# build from the backend's sources, with or without the window module.
if(TARGET test_backend)
  if(NOT TARGET PkgConfig::SDL2)
    pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  endif()
  if(NOT TARGET PkgConfig::FREETYPE)
    pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  endif()
  find_package(PNG REQUIRED)
  target_sources(test_backend PRIVATE
    ${CMAKE_SOURCE_DIR}/src/backend/FrameClock.cpp
    ${CMAKE_SOURCE_DIR}/src/backend/gl/EffectGeometry.cpp
    ${CMAKE_SOURCE_DIR}/src/backend/gl/FontLibrary.cpp
    ${CMAKE_SOURCE_DIR}/src/backend/gl/PngImage.cpp
    ${CMAKE_SOURCE_DIR}/src/backend/gl/SpriteSheet.cpp
    ${CMAKE_SOURCE_DIR}/src/backend/gl/UiBatcher.cpp
    ${CMAKE_SOURCE_DIR}/src/backend/sdl/SdlAudioDevice.cpp
    ${CMAKE_SOURCE_DIR}/src/backend/sdl/SdlInput.cpp)
  target_link_libraries(test_backend PRIVATE PkgConfig::SDL2 PkgConfig::FREETYPE PNG::PNG)
endif()
