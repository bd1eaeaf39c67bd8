# Secret-store tests: each run gets its own session bus and, where it needs one, its own
# unlocked keyring in a temporary home, so no real keyring is ever touched.
find_program(OSKRA_DBUS_RUN_SESSION dbus-run-session)
find_program(OSKRA_GNOME_KEYRING gnome-keyring-daemon)

add_executable(oskra_store_tests ${CMAKE_CURRENT_SOURCE_DIR}/store/secret_store_test.cpp)
target_link_libraries(oskra_store_tests PRIVATE oskra_core GTest::gtest GTest::gtest_main)

if(OSKRA_DBUS_RUN_SESSION AND OSKRA_GNOME_KEYRING)
  add_test(NAME store.with_keyring
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/store/run-with-keyring.sh $<TARGET_FILE:oskra_store_tests>)
  set_tests_properties(store.with_keyring PROPERTIES TIMEOUT 120)
endif()
add_test(NAME store.without_store COMMAND oskra_store_tests --gtest_filter=NoStore.*)
set_tests_properties(store.without_store PROPERTIES
  ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/oskra-test-bus;OSKRA_STORE_MODE=none"
  TIMEOUT 60)
