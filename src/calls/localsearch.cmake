# The local search of the recorder's folders (included by this folder's CMakeLists.txt).
target_sources(drevan_calls PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LocalSearch.cpp)
target_link_libraries(drevan_calls PUBLIC drevan_config)
