#pragma once
// The one scratch file of a fuzz target that reads through a file path: made in a folder of
// the process's own on first use, rewritten for every input and removed with its folder when
// the process ends, so that millions of runs leave nothing behind. The folder is in memory
// (/dev/shm) where there is one, so that a reader's fsync costs no disk write per input.

#include "TestFiles.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

class TFuzzTempFile {
public:
    explicit TFuzzTempFile(std::string_view leaf)
        : dir_(ScratchBase() / ("orbelane_fuzz_" + std::to_string(::getpid()))),
          path_((dir_ / std::string(leaf)).string())
    {
        std::filesystem::create_directories(dir_);
    }
    ~TFuzzTempFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TFuzzTempFile(const TFuzzTempFile&) = delete;
    TFuzzTempFile& operator=(const TFuzzTempFile&) = delete;

    // Writes the bytes as the file's whole content; returns its path.
    const std::string& Write(std::span<const std::uint8_t> bytes)
    {
        WriteFileBytes(path_, bytes);
        return path_;
    }
    // Gives the file another name in the same folder (its content moves with it).
    void Rename(std::string_view leaf)
    {
        const std::string next = (dir_ / std::string(leaf)).string();
        if (next == path_)
            return;
        std::error_code ignored;
        std::filesystem::rename(path_, next, ignored);
        path_ = next;
    }
    const std::string& Path() const { return path_; }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    static std::filesystem::path ScratchBase()
    {
        std::error_code ignored;
        const std::filesystem::path memory("/dev/shm");
        if (std::filesystem::is_directory(memory, ignored) && ::access(memory.c_str(), W_OK) == 0)
            return memory;
        return std::filesystem::temp_directory_path();
    }

    std::filesystem::path dir_;
    std::string path_;
};
