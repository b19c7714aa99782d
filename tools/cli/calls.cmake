# drevan-cli calls and stats: the off-line list road (local search, reply processor, list
# build, filters).
target_sources(drevan-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_calls.cpp ${CMAKE_CURRENT_LIST_DIR}/cmd_stats.cpp)
target_link_libraries(drevan-cli PRIVATE drevan_calls_model drevan_link drevan_config drevan_book drevan_export)
