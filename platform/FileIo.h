#pragma once
// Read-only access to the files the program views. Only regular files open, and opening never
// blocks (a FIFO or a device is refused before anything reads it). Errors come back as the
// DOS-style codes the program reports: 2 file not found, 3 path not found or invalid name,
// 4 too many open files, 5 access denied; any other failure keeps the system's error number,
// except the few numbers that would read as one of those four (EIO is 5), which give 1117.
// No Qt here: the format readers use this too.

#include <cstddef>
#include <cstdint>
#include <string>

// Windows' ERROR_IO_DEVICE. A device error (EIO) reports it, and so do the other two system
// numbers that equal one of the codes 2 to 5 (ESRCH 3, EINTR 4), so none reads as what it is not.
inline constexpr int kIoDeviceErrorCode = 1117;

// Maps an errno value to the codes above (ENOENT 2; ENOTDIR, ENAMETOOLONG, ELOOP 3; EMFILE,
// ENFILE 4; EACCES, EPERM, EISDIR 5; EIO, EINTR, ESRCH 1117; anything else unchanged).
int OpenErrorToCode(int osError);

// Test seam: while osError is nonzero, every TReadOnlyFile::Open fails as if the system had
// refused it with that error number. 0 turns it off.
void InjectOpenError(int osError);

class TReadOnlyFile {
public:
    TReadOnlyFile() = default;
    ~TReadOnlyFile();
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;
    TReadOnlyFile(TReadOnlyFile&& other) noexcept;
    TReadOnlyFile& operator=(TReadOnlyFile&& other) noexcept;

    // Opens the path exactly as given. Returns 0, or the code above; a directory gives 5, any
    // other file that is not a regular file gives 5 as well. A missing parent folder gives 3.
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // The size as the system reports it now (another program may change it while we read).
    std::int64_t Size() const;

    // One positioned read. Returns the bytes read (fewer at the end of the file, 0 past it),
    // or -1 with the system's error number in LastError(). Interrupted reads are retried.
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t count);
    int LastError() const { return lastError_; }

    int Handle() const { return fd_; }

private:
    int fd_ = -1;
    int lastError_ = 0;
};

// Whether the path names a regular file (following links), without opening it.
bool IsRegularFile(const std::string& path);

// Whether the open file (any descriptor, one opened only for its path as well) lies on proc,
// sysfs, debugfs or tracefs. The searches read no contents there: a file like a process's page
// map reads for minutes, and reading some of the others changes what the system does.
bool IsOnPseudoFileSystem(int fd);
