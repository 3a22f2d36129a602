// Decoding whole image files the way the viewer does (LoadImageDib with the file in memory).
//   orbelane_image_bench hash FILE        prints the size and a hash of its top-down RGB pixels
//   orbelane_image_bench hashpnm          the same for a PPM or PGM on standard input
//   orbelane_image_bench [benchmark options]  Google Benchmark over $ORBELANE_BENCH_IMAGES
#include "DibToBitmap.h"
#include "ImageLoader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each byte is xored in and then multiplied, wrapping at 64 bits, so the order of bytes matters.
// HashFile and HashPnm must both feed R, G, B from the top row down for their results to compare.
struct THash {
    std::uint64_t Value = 1469598103934665603ull;
    void Add(std::uint8_t b)
    {
        Value ^= b;
        Value *= 1099511628211ull;
    }
};

// Reads a little-endian 32-bit value: bytes 2C 01 00 00 give 300. The top byte is widened to
// unsigned before its shift, and the signed result can carry a negative height.
std::int32_t Field(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

int HashFile(const char* path)
{
    TPackedDib dib = LoadImageDib(path, 1);
    if (!dib) {
        std::fprintf(stderr, "%s: error %d\n", path, ImageError);
        return 1;
    }
    // Through the display side, so run-length and top-down bitmaps hash like the rest.
    const QImage image = DibToImage({dib, DibBlockSize(dib)}).convertToFormat(QImage::Format_RGB888);
    THash hash;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* line = image.constScanLine(y);
        // QImage pads its lines to four bytes, so a 5-pixel line uses 15 of 16. Stopping at 3 *
        // width keeps the padding out of the hash.
        for (int i = 0; i < 3 * image.width(); ++i)
            hash.Add(line[i]);
    }
    // Width and height sit at offsets 4 and 8 of the DIB header. A top-down bitmap stores its
    // height as a negative number, hence the abs. The fields are read from dib, so it is freed
    // afterwards.
    std::printf("%dx%d %016llx\n", Field(dib + 4), std::abs(Field(dib + 8)),
                static_cast<unsigned long long>(hash.Value));
    FreeImageDib(dib);
    return 0;
}

int HashPnm()
{
    const std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::istringstream header(bytes);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    header >> magic >> width >> height >> maxval;
    // Extraction stops at the single whitespace byte after maxval, and the pixels begin one past
    // it. With "P6\n2 2\n255\n" tellg gives 10 and start is 11.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    const int channels = magic == "P6" ? 3 : 1;
    if (maxval != 255 || bytes.size() < start + std::size_t(width) * height * channels)
        return 1;
    THash hash;
    // A grey sample is added three times, matching a grey image that HashFile has expanded to RGB.
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
        for (int c = 0; c < 3; ++c)
            hash.Add(static_cast<std::uint8_t>(bytes[start + i * channels + (channels == 3 ? c : 0)]));
    std::printf("%dx%d %016llx\n", width, height, static_cast<unsigned long long>(hash.Value));
    return 0;
}

void BM_LoadImageDib(benchmark::State& state, std::string path)
{
    for (auto _ : state) {
        TPackedDib dib = LoadImageDib(path.c_str(), 1);
        if (!dib) {
            // After SkipWithError the loop must be left by hand, so a failed load ends this
            // benchmark and the others still run.
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(dib);
        FreeImageDib(dib);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "hash") == 0)
        return HashFile(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "hashpnm") == 0)
        return HashPnm();
    if (const char* list = std::getenv("ORBELANE_BENCH_IMAGES")) {
        std::istringstream files(list);
        std::string file;
        // Names are split at whitespace. The label keeps what follows the last slash; with no
        // slash, npos + 1 wraps to 0 and the whole name is used.
        while (files >> file)
            benchmark::RegisterBenchmark(("LoadImageDib/" + file.substr(file.rfind('/') + 1)).c_str(), BM_LoadImageDib,
                                         file)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
