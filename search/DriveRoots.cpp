/*
 * Turns the text of a mount table into the list of roots. Each line is split into views of the
 * caller's text, and the root and mount point are unescaped into strings of their own. A line then
 * passes a chain of filters, and what is left goes into a map keyed by path, which sorts the
 * entries and lets a later line replace an earlier one. The result starts with "/" whether or not
 * the table had it. SystemDriveRoots only supplies the live text and a stat-based directory test,
 * so the parsing itself works on any text.
 */
#include "DriveRoots.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Mount text escapes blank, tab, newline and backslash as a backslash and three octal digits.
std::string Unescape(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto octal = [](char c) { return c >= '0' && c <= '7'; };
        // An escape counts only when all three digits lie inside the text; a backslash before
        // anything else, or too near the end, is copied as it is. "\040" gives 0 * 64 + 4 * 8 + 0
        // = 32, a blank.
        if (text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) && octal(text[i + 3])) {
            result += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            // Skips the digits; the loop's own step passes the backslash. Decoded characters are
            // not looked at again, so "\134040" becomes a backslash followed by the plain text
            // "040", not a blank.
            i += 3;
            continue;
        }
        result += text[i];
    }
    return result;
}

// Splits at runs of blanks and tabs, so no field is ever empty. The fields are views into the
// line, and the text behind it must outlive them.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        if (at > start)
            fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Compares whole path components: "/dev" and "/dev/shm" are under "/dev", but "/developer" is not,
// because the character after the prefix must be a slash. The folder has to be given without a
// trailing slash.
bool UnderFolder(std::string_view path, std::string_view folder)
{
    return path == folder || (StartsWith(path, folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// The whole type name must be equal, so "fuse.portal" is left out while "fuse.sshfs" stays. tmpfs
// is not in the list, as TypeOfMount gives it a drive type of its own.
bool IsPseudoType(std::string_view type)
{
    static constexpr std::string_view kPseudo[] = {"proc",
                                                   "sysfs",
                                                   "devtmpfs",
                                                   "devpts",
                                                   "cgroup",
                                                   "cgroup2",
                                                   "tracefs",
                                                   "debugfs",
                                                   "securityfs",
                                                   "squashfs",
                                                   "overlay",
                                                   "aufs",
                                                   "mqueue",
                                                   "hugetlbfs",
                                                   "pstore",
                                                   "bpf",
                                                   "configfs",
                                                   "fusectl",
                                                   "binfmt_misc",
                                                   "autofs",
                                                   "efivarfs",
                                                   "rpc_pipefs",
                                                   "nsfs",
                                                   "selinuxfs",
                                                   "ramfs",
                                                   "devfs",
                                                   "nfsd",
                                                   "rootfs",
                                                   "fuse.portal",
                                                   "fuse.gvfsd-fuse",
                                                   "fuse.fuse-overlayfs",
                                                   "fuse.lxcfs",
                                                   "fuse.snapfuse",
                                                   "erofs"};
    return std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo);
}

// The first test that holds wins, and the file system type is asked before the place: an iso9660
// disc under /media is CdRom and an nfs share there is Remote, not Removable.
TDriveType TypeOfMount(std::string_view type, std::string_view source, std::string_view path)
{
    if (type == "tmpfs")
        return TDriveType::RamDisk;
    if (type == "iso9660" || type == "udf")
        return TDriveType::CdRom;
    static constexpr std::string_view kRemote[] = {"nfs", "nfs4", "cifs",      "smb3",       "smbfs", "9p",
                                                   "afs", "ceph", "glusterfs", "fuse.sshfs", "davfs", "fuse.rclone"};
    if (std::find(std::begin(kRemote), std::end(kRemote), type) != std::end(kRemote))
        return TDriveType::Remote;
    if (UnderFolder(path, "/media") || UnderFolder(path, "/run/media") || UnderFolder(path, "/mnt/usb") ||
        StartsWith(source, "/dev/mmcblk") || StartsWith(source, "/dev/sr"))
        return TDriveType::Removable;
    return TDriveType::Fixed;
}

}  // namespace

// A line that cannot be used is skipped by itself and the rest of the table still counts. An empty
// isDirectory is allowed; bind mounts are then kept without being asked about.
std::vector<TDriveRoot> DriveRootsFromMountInfo(std::string_view mountInfo,
                                                const std::function<bool(const std::string&)>& isDirectory)
{
    std::map<std::string, TDriveRoot> byPath;
    std::size_t at = 0;
    while (at < mountInfo.size()) {
        std::size_t end = mountInfo.find('\n', at);
        if (end == std::string_view::npos)
            end = mountInfo.size();
        const std::string_view line = mountInfo.substr(at, end - at);
        // Without a final newline this ends up one past the size, which also ends the loop.
        at = end + 1;
        const std::vector<std::string_view> fields = SplitFields(line);
        // id parent dev root point options [optional...] - type source super
        if (fields.size() < 7)
            continue;
        // The first six fields are fixed, so the search for the separator starts behind them. In
        // "36 35 98:0 / /mnt rw shared:1 - ext4 /dev/sda1 rw" the dash is field 7, the type field
        // 8 and the source field 9.
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        // Without a separator dash equals the field count. The type behind it is required, while a
        // missing source just becomes an empty view.
        if (dash + 1 >= fields.size())
            continue;
        const std::string root = Unescape(fields[3]);
        std::string path = Unescape(fields[4]);
        const std::string_view type = fields[dash + 1];
        const std::string_view source = dash + 2 < fields.size() ? fields[dash + 2] : std::string_view();
        if (path.empty() || path[0] != '/')
            continue;
        // The folder tests and the map key need one spelling of a path: "/media/disk//" becomes
        // "/media/disk", and "/" stays as it is.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (IsPseudoType(type))
            continue;
        const bool runMedia = UnderFolder(path, "/run/media");
        if (UnderFolder(path, "/proc") || UnderFolder(path, "/sys") || UnderFolder(path, "/dev") ||
            (UnderFolder(path, "/run") && !runMedia))
            continue;
        // A bind mount shows a part of a file system; a file bound over a file is no tree.
        if (root != "/" && path != "/" && isDirectory && !isDirectory(path))
            continue;
        // Assigning, unlike insert, overwrites an entry that is already there, so the last usable
        // line for a path decides its type.
        byPath[path] = TDriveRoot{path, TypeOfMount(type, source, path)};
    }
    std::vector<TDriveRoot> roots;
    const auto slash = byPath.find("/");
    // The list is never empty: a table without a usable "/" line still gets a Fixed one.
    roots.push_back(slash != byPath.end() ? slash->second : TDriveRoot{"/", TDriveType::Fixed});
    for (const auto& [path, root] : byPath)
        if (path != "/")
            roots.push_back(root);
    return roots;
}

std::vector<TDriveRoot> SystemDriveRoots()
{
    // Files under /proc report a size of zero, so the text is streamed to its end instead of being
    // sized first.
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    if (file)
        text << file.rdbuf();
    // The temporary string lives until the call returns, which is long enough because the roots
    // hold copies of their paths. A bind mount whose stat fails counts as no directory and is
    // dropped.
    return DriveRootsFromMountInfo(text.str(), [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    });
}

std::string DriveRootText(const TDriveRoot& root)
{
    return " (" + root.path + ")";
}
