# Tests that need a display and a session bus: each runs through with-display.sh.
set(OSKRA_WITH_DISPLAY ${CMAKE_CURRENT_LIST_DIR}/with-display.sh)

# The tests serve small pages of their own, packed by the same generator as the real ones.
file(GLOB fixture_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pages/*)
set(fixture_pages_cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/fixture_pages.cpp)
add_custom_command(
  OUTPUT ${fixture_pages_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND oskra_embed_files pages ${fixture_pages_cpp} ${CMAKE_CURRENT_LIST_DIR}/pages fixture_pages
  DEPENDS oskra_embed_files ${fixture_pages}
  VERBATIM)
add_executable(oskra_shell_tests ${CMAKE_CURRENT_LIST_DIR}/shell_test.cpp ${fixture_pages_cpp})
target_link_libraries(oskra_shell_tests PRIVATE oskra_shell GTest::gtest GTest::gtest_main)
add_test(NAME shell COMMAND bash ${OSKRA_WITH_DISPLAY} $<TARGET_FILE:oskra_shell_tests>)
set_tests_properties(shell PROPERTIES TIMEOUT 300)

# The program as the tests drive it: the shipped one, plus tray choices read from standard input.
add_executable(oskra_testing ${CMAKE_CURRENT_LIST_DIR}/testing_main.cpp)
target_link_libraries(oskra_testing PRIVATE oskra_shell)

add_test(NAME shell_binary_quits_from_tray
         COMMAND bash ${OSKRA_WITH_DISPLAY} bash ${CMAKE_CURRENT_LIST_DIR}/binary_test.sh $<TARGET_FILE:oskra>
                 $<TARGET_FILE:oskra_testing>)
set_tests_properties(shell_binary_quits_from_tray PROPERTIES TIMEOUT 180)
