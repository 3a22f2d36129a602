#pragma once
// The roots of the search page's drive trees, from the mount table. No Qt here.
//
// Linux has no drive letters: the roots are "/" first, then the real mounted file systems
// sorted by path. Kernel and pseudo file systems, overlays, squashfs images and everything under
// /proc, /sys, /dev and /run (but /run/media) are left out, and so is a bind mount of a single
// file. Each root has a drive type for its icon.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TDriveType { Removable, Fixed, Remote, CdRom, RamDisk };

struct TDriveRoot {
    std::string path;  // the mount point, without a trailing "/" except for "/" itself
    TDriveType type = TDriveType::Fixed;
};

// Reads the text of /proc/self/mountinfo (one mount a line: id, parent, major:minor, root,
// mount point, options, optional fields, "-", type, source, super options; blanks in paths
// escaped as octal). isDirectory answers for a mount whose root is not the file system's own
// root (a bind mount): only one of a directory is kept. A later mount on the same point hides
// the earlier one.
std::vector<TDriveRoot> DriveRootsFromMountInfo(std::string_view mountInfo,
                                                const std::function<bool(const std::string&)>& isDirectory);

// The same from the running system's table (also "/" alone when it cannot be read).
std::vector<TDriveRoot> SystemDriveRoots();

// The tree's text of a root: " (" + path + ")".
std::string DriveRootText(const TDriveRoot& root);
