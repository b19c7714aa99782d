target_sources(drevan-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_profile.cpp)
target_link_libraries(drevan-cli PRIVATE drevan_config)
