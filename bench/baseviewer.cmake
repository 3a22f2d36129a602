# The base viewer's search and painting over an in-memory descendant, beside grep.
add_executable(baseviewer_bench ${CMAKE_CURRENT_LIST_DIR}/BaseViewerBench.cpp)
target_link_libraries(baseviewer_bench PRIVATE orbelane_viewer_control benchmark::benchmark)
