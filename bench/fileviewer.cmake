# The file viewer's reader against the standard tools. fileviewer_job links the Qt-free core with
# the C++ runtime built in, and --as-needed keeps Qt out of its start-up, so that starting it
# costs what starting head, wc, grep or xxd costs (they load only the C library).
add_executable(fileviewer_job ${CMAKE_CURRENT_LIST_DIR}/FileViewerJob.cpp)
target_link_libraries(fileviewer_job PRIVATE orbelane_viewer_core)
target_link_options(fileviewer_job PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed)
add_executable(fileviewer_bench ${CMAKE_CURRENT_LIST_DIR}/FileViewerBench.cpp)
target_link_libraries(fileviewer_bench PRIVATE orbelane_viewer_core benchmark::benchmark)
