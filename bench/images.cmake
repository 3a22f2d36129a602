# The image loader beside djpeg, gif2rgb and ImageMagick (bench/jobs/images.sh).
# orbelane_image_decode only loads files; it references nothing of Qt, and --as-needed keeps the
# Qt libraries out of its start-up, as the standard tools have none.
add_executable(orbelane_image_decode ${CMAKE_CURRENT_LIST_DIR}/ImageDecodeMain.cpp)
target_link_libraries(orbelane_image_decode PRIVATE orbelane_image_decoding)
target_link_options(orbelane_image_decode PRIVATE -Wl,--as-needed)
add_executable(orbelane_image_bench ${CMAKE_CURRENT_LIST_DIR}/ImageDecodeBench.cpp)
target_link_libraries(orbelane_image_bench PRIVATE orbelane_image_decoding benchmark::benchmark)
