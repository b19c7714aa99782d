# `recording`: a recording as the player decodes it.
target_sources(drevan-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_recording.cpp)
target_link_libraries(drevan-cli PRIVATE drevan_media)
