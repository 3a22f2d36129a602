# The file viewer's reader against the standard tools. Built from the Qt-free sources alone, and
# fileviewer_job with the C++ runtime linked in, so that starting it costs what starting head,
# wc, grep or xxd costs (they load only the C library).
set(fileviewer_bench_sources
  ${PROJECT_SOURCE_DIR}/viewer_control/PageCache.cpp
  ${PROJECT_SOURCE_DIR}/viewer_control/HexLine.cpp
  ${PROJECT_SOURCE_DIR}/viewer_control/ByteSearch.cpp
  ${PROJECT_SOURCE_DIR}/viewer_control/ViewedFile.cpp
  ${PROJECT_SOURCE_DIR}/viewer_control/ViewedFile_Lines.cpp
  ${PROJECT_SOURCE_DIR}/viewer_control/ViewedFile_Hex.cpp
  ${PROJECT_SOURCE_DIR}/platform/FileIo.cpp
  ${PROJECT_SOURCE_DIR}/platform/CodePages.cpp)
add_executable(fileviewer_job ${CMAKE_CURRENT_LIST_DIR}/FileViewerJob.cpp ${fileviewer_bench_sources})
target_include_directories(fileviewer_job PRIVATE ${PROJECT_SOURCE_DIR}/viewer_control ${PROJECT_SOURCE_DIR}/platform)
target_link_options(fileviewer_job PRIVATE -static-libstdc++ -static-libgcc)
add_executable(fileviewer_bench ${CMAKE_CURRENT_LIST_DIR}/FileViewerBench.cpp ${fileviewer_bench_sources})
target_include_directories(fileviewer_bench PRIVATE ${PROJECT_SOURCE_DIR}/viewer_control ${PROJECT_SOURCE_DIR}/platform)
target_link_libraries(fileviewer_bench PRIVATE benchmark::benchmark)
