// Reads any bytes as an archive file. Diskette prompts are answered OK twice and then Cancel,
// so the paths that open the file again are walked too.
#include "ZipFileReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = [] {
        // Memory-backed when the system has it: the input is written once per run.
        const char* dir = std::getenv("TMPDIR");
        if (dir == nullptr)
            dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/orbelane_zip_fuzz_" + std::to_string(::getpid()) + ".zip";
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    TZipFileReader reader;
    std::uint64_t total = 0;
    reader.OnReadFile = [&total](const ZipFile& e) { total += e.FileName.size() + e.CompressedSize; };
    int answers = 0;
    reader.OnDiskPrompt = [&answers](const TZipDiskPrompt&) { return ++answers <= 2; };
    reader.SetFileName(path);
    if (reader.FileCount() != reader.Entries().size())
        std::abort();
    for (const ZipFile& e : reader.Entries())
        if (e.FileName.size() > 3 * 255)
            std::abort();
    std::remove(path.c_str());
    return 0;
}
