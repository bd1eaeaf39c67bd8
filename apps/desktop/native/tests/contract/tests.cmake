# Not a test: the drift check (tools/drift) runs it to learn the native side of the contracts.
add_executable(oskra_contract ${CMAKE_CURRENT_LIST_DIR}/contract.cpp)
target_link_libraries(oskra_contract PRIVATE oskra_core)
