#pragma once
// The settings store of a fuzz target: a configuration folder of the process's own (in memory
// where there is one, see TFuzzTempFile), made on first use and removed when the process ends.
// Every input starts from a store file of its own: Empty() and Replace() take the old file away
// and let the store see the folder without it first, so that a new file with the old one's
// inode, size and time is still read.

#include "FuzzTempFile.h"
#include "Registry.h"
#include "TestFiles.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

class TFuzzSettingsStore {
public:
    TFuzzSettingsStore() : home_("config/orbelane/registry.reg")
    {
        setenv("XDG_CONFIG_HOME", (home_.Dir() / "config").c_str(), 1);
        folder_ = home_.Dir() / "config" / "orbelane";
        std::filesystem::create_directories(folder_);
        file_ = RegistryFilePath().toStdString();
        if (file_ != (folder_ / "registry.reg").string())
            std::abort();
        SetRegistryNoticeHook([](const QString&) {});
    }
    TFuzzSettingsStore(const TFuzzSettingsStore&) = delete;
    TFuzzSettingsStore& operator=(const TFuzzSettingsStore&) = delete;

    // An empty store: no file (the lock file stays, as the store keeps it).
    void Empty()
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored))
            if (entry.path().extension() != ".lock")
                std::filesystem::remove(entry.path(), ignored);
        if (RegKeyExists(TRegRoot::CurrentUser, QStringLiteral("OrbelaneFuzzProbe\\Missing")))
            std::abort();
    }
    // The bytes as the store's file.
    void Replace(std::span<const std::uint8_t> bytes)
    {
        Empty();
        WriteFileBytes(file_, bytes);
    }
    const std::string& File() const { return file_; }
    bool Exists() const { return std::filesystem::exists(file_); }

private:
    TFuzzTempFile home_;
    std::filesystem::path folder_;
    std::string file_;
};
