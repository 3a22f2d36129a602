# Opening a large RTF file in the default text view (bench/jobs/rtf.sh).
add_executable(rtf_view_job ${CMAKE_CURRENT_LIST_DIR}/RtfViewJob.cpp)
target_link_libraries(rtf_view_job PRIVATE orbelane_documents)
