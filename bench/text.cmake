# Loading a file into the text view, beside iconv decoding the same bytes (bench/jobs/text.sh).
add_executable(text_view_job ${CMAKE_CURRENT_LIST_DIR}/TextViewJob.cpp)
target_link_libraries(text_view_job PRIVATE orbelane_documents)
