# The name mask and the Word Find block test beside grep (bench/jobs/search.sh).
add_executable(search_bench ${CMAKE_CURRENT_LIST_DIR}/SearchBench.cpp)
target_link_libraries(search_bench PRIVATE orbelane_search Qt6::Core)
