# Not a test: the drift check (tools/drift) runs it to learn the native side of the contracts.
if(OSKRA_SANITIZE)
  return()
endif()
add_executable(oskra_contract ${CMAKE_CURRENT_LIST_DIR}/contract.cpp)
# The shell library for the manifest's content security policy.
target_link_libraries(oskra_contract PRIVATE oskra_shell)
