# The shop and upgrade windows played with the mouse in a real window under Xvfb: the credits
# caption after each purchase and a screenshot of each window.
if(TARGET spacetd_window)
  add_executable(shop_window_check ${CMAKE_SOURCE_DIR}/tests/rounds/window/ShopWindowCheck.cpp
                 ${CMAKE_SOURCE_DIR}/src/backend/gl/PngImage.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/window/WindowRun.cpp)
  target_link_libraries(shop_window_check PRIVATE platform_storage PNG::PNG GTest::gtest Threads::Threads)
  target_compile_definitions(shop_window_check PRIVATE
    SPACETD_EXECUTABLE="$<TARGET_FILE:spacetd>"
    SPACETD_CHECK_SCRIPT="${CMAKE_SOURCE_DIR}/tests/rounds/ShopWindow.txt"
    SPACETD_CHECK_FOLDER="${CMAKE_BINARY_DIR}/test-data/shop-window")
  spacetd_target_defaults(shop_window_check)
  target_include_directories(shop_window_check PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(shop_window_check spacetd spacetd_window)
  spacetd_checked_test(spacetd_window_shop
    COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:shop_window_check>
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900)
  if(SPACETD_SANITIZE)
    set_property(TEST spacetd_window_shop APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()
