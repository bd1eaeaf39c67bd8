# The updater against a loopback HTTPS server (node), with certificates (openssl) and signing keys
# (minisign) that the run makes for itself.
add_executable(oskra_updater_tests ${CMAKE_CURRENT_LIST_DIR}/updater_test.cpp)
target_link_libraries(oskra_updater_tests PRIVATE oskra_core GTest::gtest GTest::gtest_main)
target_compile_definitions(oskra_updater_tests PRIVATE OSKRA_UPDATER_TESTS="${CMAKE_CURRENT_LIST_DIR}")
add_test(NAME updater COMMAND oskra_updater_tests)
set_tests_properties(updater PROPERTIES TIMEOUT 180)

# The real program with the updater pointed at the test's server, and the update it installs and
# relaunches into, under a display.
if(TARGET oskra_shell)
  add_executable(oskra_update_testing ${CMAKE_CURRENT_LIST_DIR}/program_main.cpp)
  target_link_libraries(oskra_update_testing PRIVATE oskra_shell)
  add_test(NAME updater.program_update
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../shell/with-display.sh
                   bash ${CMAKE_CURRENT_LIST_DIR}/program-update.sh $<TARGET_FILE:oskra_update_testing>)
  set_tests_properties(updater.program_update PROPERTIES TIMEOUT 240)
endif()
