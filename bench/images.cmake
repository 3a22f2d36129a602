# The image loader beside djpeg, gif2rgb and ImageMagick (bench/jobs/images.sh).
add_executable(orbelane_image_bench ${CMAKE_CURRENT_LIST_DIR}/ImageDecodeBench.cpp)
target_link_libraries(orbelane_image_bench PRIVATE orbelane_image_decoding benchmark::benchmark)
