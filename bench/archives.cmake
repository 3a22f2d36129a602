# Archive listing beside "unzip -l" (bench/jobs/archives.sh).
add_executable(archive_listing_bench ${CMAKE_CURRENT_LIST_DIR}/ArchiveListing_bench.cpp)
target_link_libraries(archive_listing_bench PRIVATE orbelane_application benchmark::benchmark)
