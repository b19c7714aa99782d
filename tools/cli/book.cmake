# `book` and `lost`: the phone-book file and lost.csv as the client reads them.
target_sources(drevan-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_book.cpp)
target_link_libraries(drevan-cli PRIVATE drevan_book)
