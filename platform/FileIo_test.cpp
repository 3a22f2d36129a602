#include "FileIo.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

class FileIoTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = TestTempDir("fileio");
        std::ofstream(dir_ / "data.bin", std::ios::binary) << "0123456789";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string P(const char* leaf) const { return (dir_ / leaf).string(); }
    fs::path dir_;
};

TEST_F(FileIoTest, OpenErrorsMapToCodes)
{
    ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0600), 0);
    struct TRow {
        const char* name;
        std::string path;
        int code;
    };
    const TRow rows[] = {
        {"missing file", P("nope.txt"), 2},
        {"missing parent", P("nodir/nope.txt"), 3},
        {"file used as folder", P("data.bin/x"), 3},
        {"directory", dir_.string(), 5},
        {"fifo without writer", P("fifo"), 5},
        {"device", "/dev/null", 5},
        {"empty name", "", 2},
        {"too long", std::string(5000, 'a'), 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TReadOnlyFile file;
        EXPECT_EQ(file.Open(row.path), row.code);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(OpenErrorToCode(EMFILE), 4);
    EXPECT_EQ(OpenErrorToCode(ENFILE), 4);
    EXPECT_EQ(OpenErrorToCode(EPERM), 5);
}

// Only the four failures the viewer names get its codes 2 to 5; any other keeps a number that
// none of them uses, so that a failing disk never reads as "access denied".
TEST_F(FileIoTest, OtherOpenFailuresKeepACodeOfTheirOwn)
{
    const struct {
        int osError;
        int code;
    } rows[] = {
        {ENOENT, 2},      {ENOTDIR, 3},   {ENAMETOOLONG, 3}, {ELOOP, 3},
        {EMFILE, 4},      {ENFILE, 4},    {EACCES, 5},       {EPERM, 5},
        {EISDIR, 5},      {EIO, 1117},    {EINTR, 1117},     {ESRCH, 1117},
        {ENXIO, ENXIO},   {EROFS, EROFS}, {ENOSPC, ENOSPC},  {EOVERFLOW, EOVERFLOW},
        {ENOMEM, ENOMEM},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.osError);
        EXPECT_EQ(OpenErrorToCode(row.osError), row.code);
    }

    // The system's failure injected into a real open: the code is the mapped one, the system's
    // number stays in LastError, and the file stays closed.
    const std::string path = (dir_ / "data.bin").string();
    InjectOpenError(EIO);
    TReadOnlyFile file;
    EXPECT_EQ(file.Open(path), 1117);
    EXPECT_EQ(file.LastError(), EIO);
    EXPECT_FALSE(file.IsOpen());
    InjectOpenError(0);
    EXPECT_EQ(file.Open(path), 0);
}

TEST_F(FileIoTest, PositionedReadsAreShortAtTheEnd)
{
    TReadOnlyFile file;
    ASSERT_EQ(file.Open(P("data.bin")), 0);
    EXPECT_EQ(file.Size(), 10);
    char buf[8] = {};
    EXPECT_EQ(file.ReadAt(6, buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(file.ReadAt(10, buf, 8), 0);
    EXPECT_EQ(file.ReadAt(-1, buf, 8), -1);
    // The file shrinks under us: reads simply come back shorter.
    ASSERT_EQ(::truncate(P("data.bin").c_str(), 3), 0);
    EXPECT_EQ(file.ReadAt(0, buf, 8), 3);
    EXPECT_EQ(file.Size(), 3);
    EXPECT_TRUE(IsRegularFile(P("data.bin")));
    EXPECT_FALSE(IsRegularFile(dir_.string()));
}
