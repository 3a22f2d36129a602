#pragma once
// Scratch files for tests, the one place that knows where they go. CTest gives every test a
// private folder in ORBELANE_TEST_TMP; a test run by hand uses a folder of its own under the
// system's temporary folder. No Qt here, so that every test can use it.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The test's scratch folder, or the folder sub inside it; made when missing.
inline std::string TestTempDir(std::string_view sub = {})
{
    const char* base = std::getenv("ORBELANE_TEST_TMP");
    std::filesystem::path dir =
        base != nullptr && base[0] != '\0'
            ? std::filesystem::path(base)
            : std::filesystem::temp_directory_path() / ("orbelane_test_" + std::to_string(::getpid()));
    if (!sub.empty())
        dir /= sub;
    std::filesystem::create_directories(dir);
    return dir.string();
}

// The path of leaf in the scratch folder.
inline std::string TestTempPath(std::string_view leaf)
{
    return TestTempDir() + "/" + std::string(leaf);
}

inline void WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFileBytes(const std::string& path, std::string_view bytes)
{
    WriteFileBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Writes the bytes to leaf in the scratch folder; returns its path.
inline std::string WriteTempFile(std::string_view leaf, std::span<const std::uint8_t> bytes)
{
    const std::string path = TestTempPath(leaf);
    WriteFileBytes(path, bytes);
    return path;
}

inline std::string WriteTempFile(std::string_view leaf, std::string_view bytes)
{
    const std::string path = TestTempPath(leaf);
    WriteFileBytes(path, bytes);
    return path;
}

// A whole file's bytes; empty when it cannot be read.
inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
