#include "SearchWalk.h"

#include "NameMask.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

// Magic numbers of the file systems whose files are not read (linux/magic.h).
constexpr long kProcSuperMagic = 0x9fa0;
constexpr long kSysfsMagic = 0x62656572;
constexpr long kDebugfsMagic = 0x64626720;
constexpr long kTracefsMagic = 0x74726163;

struct TListedName {
    std::string name;
    unsigned char type = DT_UNKNOWN;
};

struct TWalkState {
    std::string_view mask;
    TSearchWalkHost& host;
    dev_t device = 0;
    bool contentsReadable = true;
    std::set<std::pair<dev_t, ino_t>> visited;
    bool stopped = false;
};

// Reads every name of the directory and closes it again; false when it cannot be listed.
bool ListDirectory(const std::string& dir, std::vector<TListedName>& files, std::vector<TListedName>& dirs)
{
    DIR* handle = opendir(dir.c_str());
    if (!handle)
        return false;
    while (const dirent* entry = readdir(handle)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        TListedName listed{std::string(name), entry->d_type};
        if (entry->d_type == DT_DIR)
            dirs.push_back(std::move(listed));
        else if (entry->d_type == DT_REG || entry->d_type == DT_LNK)
            files.push_back(std::move(listed));
        else if (entry->d_type == DT_UNKNOWN) {
            // The type comes from stat; a directory then goes with the subdirectories.
            struct stat info {};
            const std::string full = dir + listed.name;
            if (lstat(full.c_str(), &info) != 0)
                continue;
            if (S_ISDIR(info.st_mode)) {
                listed.type = DT_DIR;
                dirs.push_back(std::move(listed));
            } else if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
                listed.type = S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
                files.push_back(std::move(listed));
            }
        }
    }
    closedir(handle);
    return true;
}

void WalkDirectory(const std::string& dir, TWalkState& state)
{
    std::vector<TListedName> files;
    std::vector<TListedName> dirs;
    try {
        state.host.EnterDirectory(dir);
        if (!ListDirectory(dir, files, dirs))
            return;
        TWalkEntry entry;
        entry.directory = &dir;
        entry.contentsReadable = state.contentsReadable;
        std::string full;
        for (const TListedName& file : files) {
            if (!MatchesNameMask(state.mask, file.name))
                continue;
            if (state.host.Pump()) {
                state.stopped = true;
                break;
            }
            full = dir + file.name;
            struct stat info {};
            // stat follows a link: a link to a regular file is that file.
            if (stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            entry.name = file.name;
            entry.size = static_cast<std::int64_t>(info.st_size);
            entry.lastWrite = info.st_mtime;
            state.host.FileEntry(entry);
        }
        if (state.stopped || !state.host.DescendIntoSubdirectories())
            return;
    } catch (...) {
        // The work of this directory ends; its parent goes on with its next subdirectory.
        return;
    }
    for (const TListedName& sub : dirs) {
        try {
            if (state.host.Pump()) {
                state.stopped = true;
                return;
            }
        } catch (...) {
            return;
        }
        // Hidden directories are not entered.
        if (sub.name.empty() || sub.name[0] == '.')
            continue;
        const std::string path = dir + sub.name + "/";
        struct stat info {};
        if (lstat((dir + sub.name).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        if (info.st_dev != state.device)
            continue;
        if (!state.visited.insert({info.st_dev, info.st_ino}).second)
            continue;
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
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        try {
            host.EnterDirectory(dir);
        } catch (...) {}
        return;
    }
    state.device = info.st_dev;
    state.visited.insert({info.st_dev, info.st_ino});
    struct statfs fs {};
    if (statfs(dir.c_str(), &fs) == 0) {
        const long type = static_cast<long>(fs.f_type);
        state.contentsReadable =
            type != kProcSuperMagic && type != kSysfsMagic && type != kDebugfsMagic && type != kTracefsMagic;
    }
    WalkDirectory(dir, state);
}
