#include "SearchWalk.h"

#include "FileIo.h"
#include "NameMask.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

struct TWalkState {
    std::string_view mask;
    TSearchWalkHost& host;
    dev_t device = 0;
    bool contentsReadable = true;
    std::set<std::pair<dev_t, ino_t>> visited;
    bool stopped = false;
};

struct TListedDirectory {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

struct TListedFile {
    std::string name;
    std::int64_t size = 0;
    std::time_t lastWrite = 0;
    // False for a plain file not yet stat'ed: the walk asks the host at hand-over time.
    bool infoKnown = true;
    bool contentsReadable = true;
};

// Whether the contents of the file name in the open directory, found on device, may be read:
// the answer of the walk's own file system, or, where a link (or a mount) leads elsewhere, the
// answer of the file system the file itself lies on.
bool ContentsReadableAt(int directoryFd, const char* name, dev_t device, const TWalkState& state)
{
    if (device == state.device)
        return state.contentsReadable;
    const int fd = openat(directoryFd, name, O_PATH | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool readable = !IsOnPseudoFileSystem(fd);
    close(fd);
    return readable;
}

// Reads the directory: the regular files (and links to them) that pass the mask with their
// size and date (a plain file's only when statFiles), and the subdirectories to enter; returns
// it still open. Names are looked up
// relative to the open directory, which spares the system a walk along the whole path per
// entry. Null when it cannot be listed.
DIR* ListDirectory(const std::string& dir, const TWalkState& state, bool statFiles, std::vector<TListedFile>& files,
                   std::vector<TListedDirectory>& dirs)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* handle = fdopendir(fd);
    if (!handle) {
        close(fd);
        return nullptr;
    }
    while (const dirent* entry = readdir(handle)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        unsigned char type = entry->d_type;
        struct stat info {};
        bool haveInfo = false;
        if (type == DT_UNKNOWN) {
            if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            haveInfo = true;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : S_ISLNK(info.st_mode) ? DT_LNK : 0;
        }
        if (type == DT_DIR) {
            // Hidden directories are not entered.
            if (name[0] == '.')
                continue;
            if (!haveInfo && fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(info.st_mode))
                dirs.push_back({name, info.st_dev, info.st_ino});
        } else if (type == DT_REG || type == DT_LNK) {
            if (!MatchesNameMask(state.mask, name))
                continue;
            if (type == DT_REG && !haveInfo && !statFiles) {
                files.push_back({name, 0, 0, false, state.contentsReadable});
                continue;
            }
            // Following a link: a link to a regular file is that file.
            if ((type == DT_LNK || !haveInfo) && fstatat(fd, name, &info, 0) != 0)
                continue;
            if (S_ISREG(info.st_mode))
                files.push_back({name, static_cast<std::int64_t>(info.st_size), info.st_mtime, true,
                                 ContentsReadableAt(fd, name, info.st_dev, state)});
        }
    }
    return handle;
}

// Closes the directory when the walk leaves its files, by return or exception.
struct TDirectoryCloser {
    DIR* handle = nullptr;
    ~TDirectoryCloser()
    {
        if (handle)
            closedir(handle);
    }
};

void WalkDirectory(const std::string& dir, TWalkState& state)
{
    std::vector<TListedFile> files;
    std::vector<TListedDirectory> dirs;
    try {
        state.host.EnterDirectory(dir);
        const TDirectoryCloser open{ListDirectory(dir, state, state.host.NeedsFileInfo(), files, dirs)};
        if (!open.handle)
            return;
        TWalkEntry entry;
        entry.directory = &dir;
        entry.directoryFd = dirfd(open.handle);
        for (const TListedFile& file : files) {
            if (state.host.Pump()) {
                state.stopped = true;
                break;
            }
            entry.name = file.name;
            entry.size = file.size;
            entry.lastWrite = file.lastWrite;
            entry.infoKnown = file.infoKnown;
            entry.contentsReadable = file.contentsReadable;
            if (!file.infoKnown && state.host.NeedsFileInfo()) {
                // The directory said regular; what is there now decides, as at listing time.
                struct stat info {};
                if (fstatat(entry.directoryFd, file.name.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode))
                    continue;
                entry.size = static_cast<std::int64_t>(info.st_size);
                entry.lastWrite = info.st_mtime;
                entry.infoKnown = true;
                entry.contentsReadable = ContentsReadableAt(entry.directoryFd, file.name.c_str(), info.st_dev, state);
            }
            state.host.FileEntry(entry);
        }
        if (state.stopped || !state.host.DescendIntoSubdirectories())
            return;
    } catch (...) {
        // The work of this directory ends; its parent goes on with its next subdirectory.
        return;
    }
    std::string path;
    for (const TListedDirectory& sub : dirs) {
        try {
            if (state.host.Pump()) {
                state.stopped = true;
                return;
            }
        } catch (...) {
            return;
        }
        if (sub.device != state.device || !state.visited.insert({sub.device, sub.inode}).second)
            continue;
        path = dir;
        path += sub.name;
        path += '/';
        WalkDirectory(path, state);
        if (state.stopped)
            return;
    }
}

}  // namespace

namespace {

// Calls found for each subdirectory the trees show until it returns false.
void ForEachSubdirectory(const std::string& path, const std::function<bool(const char* name)>& found)
{
    DIR* handle = opendir(path.c_str());
    if (!handle)
        return;
    const std::string folder = AppendBackslash(path);
    while (const dirent* entry = readdir(handle)) {
        if (entry->d_name[0] == '.')
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isDirectory = lstat((folder + entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (isDirectory && !found(entry->d_name))
            break;
    }
    closedir(handle);
}

}  // namespace

std::vector<std::string> SubdirectoryNames(const std::string& path)
{
    std::vector<std::string> names;
    ForEachSubdirectory(path, [&](const char* name) {
        names.emplace_back(name);
        return true;
    });
    return names;
}

bool HasSubdirectories(const std::string& path)
{
    bool any = false;
    ForEachSubdirectory(path, [&](const char*) {
        any = true;
        return false;
    });
    return any;
}

std::string AppendBackslash(std::string_view s)
{
    std::string result(s);
    if (result.empty() || result.back() != '/')
        result += '/';
    return result;
}

void SearchDirectory(const std::string& dir, std::string_view mask, TSearchWalkHost& host)
{
    TWalkState state{mask, host, 0, true, {}, false};
    // Opened for its path alone: a directory the user may not list still has a device and a
    // file system to tell.
    const int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0)
            close(fd);
        try {
            host.EnterDirectory(dir);
        } catch (...) {}
        return;
    }
    state.device = info.st_dev;
    state.visited.insert({info.st_dev, info.st_ino});
    state.contentsReadable = !IsOnPseudoFileSystem(fd);
    close(fd);
    WalkDirectory(dir, state);
}

TByteSource OpenFileContents(const std::string& path)
{
    auto file = std::make_shared<TReadOnlyFile>();
    if (file->Open(path) != 0 || IsOnPseudoFileSystem(file->Handle()))
        return {};
    TByteSource source = FileByteSource(*file);
    source.read = [file, read = std::move(source.read)](std::int64_t offset, void* buffer, std::size_t count,
                                                        int& osError) { return read(offset, buffer, count, osError); };
    return source;
}
