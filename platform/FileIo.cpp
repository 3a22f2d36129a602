#include "FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// ENOENT means "file not found" only when the folder that should hold the file exists;
// with a missing parent it is DOS's "path not found".
bool ParentExists(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int gInjectedOpenError = 0;

// Magic numbers of the file systems whose files are not read (linux/magic.h).
constexpr long kProcSuperMagic = 0x9fa0;
constexpr long kSysfsMagic = 0x62656572;
constexpr long kDebugfsMagic = 0x64626720;
constexpr long kTracefsMagic = 0x74726163;

}  // namespace

void InjectOpenError(int osError)
{
    gInjectedOpenError = osError;
}

int OpenErrorToCode(int osError)
{
    switch (osError) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    // These system numbers are the codes above, with another meaning: a failing disk (EIO is 5)
    // must not read as "access denied". They report the Windows code of a device error.
    case ESRCH:
    case EINTR:
    case EIO: return kIoDeviceErrorCode;
    default: return osError;
    }
}

TReadOnlyFile::~TReadOnlyFile()
{
    Close();
}

TReadOnlyFile::TReadOnlyFile(TReadOnlyFile&& other) noexcept : fd_(other.fd_), lastError_(other.lastError_)
{
    other.fd_ = -1;
}

TReadOnlyFile& TReadOnlyFile::operator=(TReadOnlyFile&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        lastError_ = other.lastError_;
        other.fd_ = -1;
    }
    return *this;
}

int TReadOnlyFile::Open(const std::string& path)
{
    Close();
    if (path.empty())
        return 2;
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open; the file is refused
    // below unless it is regular, and regular files ignore the flag when read.
    const int fd = gInjectedOpenError != 0 ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        lastError_ = gInjectedOpenError != 0 ? gInjectedOpenError : errno;
        if (lastError_ == ENOENT && !ParentExists(path))
            return 3;
        return OpenErrorToCode(lastError_);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        lastError_ = errno;
        ::close(fd);
        return OpenErrorToCode(lastError_);
    }
    if (!S_ISREG(st.st_mode)) {
        lastError_ = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        ::close(fd);
        return 5;
    }
    fd_ = fd;
    lastError_ = 0;
    return 0;
}

void TReadOnlyFile::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::int64_t TReadOnlyFile::Size() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return 0;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t TReadOnlyFile::ReadAt(std::int64_t offset, void* buffer, std::size_t count)
{
    if (fd_ < 0 || offset < 0) {
        lastError_ = EBADF;
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            lastError_ = errno;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsOnPseudoFileSystem(int fd)
{
    struct statfs fs {};
    // A file system that cannot say what it is counts as an ordinary one; proc and sysfs always can.
    if (::fstatfs(fd, &fs) != 0)
        return false;
    const long type = static_cast<long>(fs.f_type);
    return type == kProcSuperMagic || type == kSysfsMagic || type == kDebugfsMagic || type == kTracefsMagic;
}
