# End-to-end tests of the service host against the real masking service (node dist/server.js,
# built by scripts/build-server.sh), and of the real program under a display.
add_executable(oskra_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/host_e2e_test.cpp)
target_include_directories(oskra_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(oskra_e2e_tests PRIVATE oskra_core GTest::gtest GTest::gtest_main)
target_compile_definitions(oskra_e2e_tests PRIVATE OSKRA_REPO_ROOT="${OSKRA_REPO_ROOT}")
# Under a private session bus with a secret store: turning persistence on takes the mapping-store
# key from it.
add_test(NAME e2e.host COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../shell/with-display.sh $<TARGET_FILE:oskra_e2e_tests>)
set_tests_properties(e2e.host PROPERTIES TIMEOUT 180)

if(TARGET oskra)
  add_test(NAME e2e.program_service
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../shell/with-display.sh
                   bash ${CMAKE_CURRENT_LIST_DIR}/program-service.sh $<TARGET_FILE:oskra_testing>)
  set_tests_properties(e2e.program_service PROPERTIES TIMEOUT 240)
endif()

# The main page in the real shell and WebKit view, with the real service behind it.
if(TARGET oskra_shell)
  add_executable(oskra_pages_live_tests ${CMAKE_CURRENT_LIST_DIR}/pages_live_test.cpp)
  target_link_libraries(oskra_pages_live_tests PRIVATE oskra_shell GTest::gtest)
  target_compile_definitions(oskra_pages_live_tests PRIVATE OSKRA_REPO_ROOT="${OSKRA_REPO_ROOT}")
  add_test(NAME e2e.pages_live COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../shell/with-display.sh
                                       $<TARGET_FILE:oskra_pages_live_tests>)
  set_tests_properties(e2e.pages_live PROPERTIES TIMEOUT 180)
endif()

# The benchmarks and tools below are not tests; the sanitizer build, which only runs the tests,
# leaves them out.
if(OSKRA_SANITIZE)
  return()
endif()

# Not a test: scripts/bench-host.sh runs it and prints its figures.
add_executable(oskra_host_bench ${CMAKE_CURRENT_LIST_DIR}/host_bench.cpp)
target_link_libraries(oskra_host_bench PRIVATE oskra_core)

# Not a test either: the page-bridge round trip, run under a display by scripts/bench-host.sh.
if(TARGET oskra_shell)
  add_executable(oskra_bridge_bench ${CMAKE_CURRENT_LIST_DIR}/bridge_bench.cpp)
  target_link_libraries(oskra_bridge_bench PRIVATE oskra_shell)
  # And the time to open the Settings view and the Protection panel, run by scripts/bench-panels.sh.
  add_executable(oskra_panels_bench ${CMAKE_CURRENT_LIST_DIR}/panels_bench.cpp)
  target_link_libraries(oskra_panels_bench PRIVATE oskra_shell)
endif()

# Not a test: a window that drags files onto the program, for the pages' end-to-end runs.
add_executable(oskra_drag_source ${CMAKE_CURRENT_LIST_DIR}/drag_source.cpp)
target_link_libraries(oskra_drag_source PRIVATE PkgConfig::SHELLDEPS)
