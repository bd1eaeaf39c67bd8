# Tests that need a display and a session bus: each runs through with-display.sh.
set(OSKRA_WITH_DISPLAY ${CMAKE_CURRENT_LIST_DIR}/with-display.sh)

add_executable(oskra_shell_tests ${CMAKE_CURRENT_LIST_DIR}/shell_test.cpp)
target_link_libraries(oskra_shell_tests PRIVATE oskra_shell PkgConfig::BROTLIENC GTest::gtest GTest::gtest_main)
add_test(NAME shell COMMAND bash ${OSKRA_WITH_DISPLAY} $<TARGET_FILE:oskra_shell_tests>)
set_tests_properties(shell PROPERTIES TIMEOUT 300)

add_test(NAME shell_binary_quits_from_tray
         COMMAND bash ${OSKRA_WITH_DISPLAY} bash ${CMAKE_CURRENT_LIST_DIR}/binary_test.sh $<TARGET_FILE:oskra>)
set_tests_properties(shell_binary_quits_from_tray PROPERTIES TIMEOUT 180)
