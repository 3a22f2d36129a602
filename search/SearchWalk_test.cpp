/*
 * Runs the directory walk over temporary trees and compares what it hands over with find, grep and
 * hand-written expectations; a last part turns mount tables into drive lists. A fixture test
 * builds its tree under root_, gives SearchDirectory a host that records directories, files, sizes
 * and pumps, and reads those records afterwards. The walk calls the host synchronously, so the
 * records are complete once SearchDirectory returns. Hosts derived from the collecting one replace
 * the step taken per file. Records are not cleared between walks, so each walk gets a fresh host.
 */
#include "DriveRoots.h"
#include "SearchWalk.h"
#include "WordFind.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Collects the walk's hits; stops after stopAfter pumps when that is set.
class TCollectingHost : public TSearchWalkHost {
public:
    void EnterDirectory(const std::string& directory) override { directories.push_back(directory); }
    // The count rises before the comparison, so stopAfter = 5 stops at the fifth call. The default
    // of -1 is never met, because the count starts at 1.
    bool Pump() override { return ++pumps == stopAfter; }
    void FileEntry(const TWalkEntry& entry) override
    {
        // Name and size are pushed together, so files[i] and sizes[i] belong to the same entry;
        // tests look up a size by the index of its name.
        files.push_back(entry.FullName());
        sizes.push_back(entry.size);
        if (wordScanner && entry.contentsReadable) {
            // One scanner serves the whole walk, so it is reset before each file.
            wordScanner->Reset();
            std::uint64_t position = 0;
            // The name is looked up relative to the directory the walk still holds open. A hit is
            // kept as path:position, the shape the awk command in the grep comparison prints, so
            // both lists compare as plain text.
            if (WordFindInFileAt(entry.directoryFd, std::string(entry.name), *wordScanner, position) ==
                TWordFindResult::Found)
                wordHits.push_back(entry.FullName() + ":" + std::to_string(position));
        }
    }
    bool DescendIntoSubdirectories() override { return descend; }

    std::vector<std::string> directories;
    std::vector<std::string> files;
    std::vector<std::int64_t> sizes;
    std::vector<std::string> wordHits;
    // Not owned: the test's scanner must outlive the walk. Null means that only names and sizes
    // are recorded.
    TWordFindScanner* wordScanner = nullptr;
    bool descend = true;
    int pumps = 0;
    int stopAfter = -1;
};

// Runs a shell command and returns its output lines sorted, or nothing when the pipe cannot be
// opened. Only text ended by a newline becomes a line.
std::vector<std::string> Lines(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    std::string line;
    // An int, since fgetc returns EOF outside the range of a byte; in a char, a byte 0xFF could
    // look like the end.
    int c;
    while ((c = fgetc(pipe)) != EOF) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    pclose(pipe);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Takes a copy, so the host's own record keeps the walk's order. Walk and find both report in
// directory order, which is not fixed, so both sides are sorted before they are compared.
std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

void WriteFile(const fs::path& path, const std::string& content)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a walk can look at it.
    std::ofstream(path, std::ios::binary) << content;
}

class SearchWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart; the removal that
        // follows clears what an earlier run with the same id may have left.
        root_ = fs::temp_directory_path() / ("orbelane_walk_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override
    {
        // Give back the permissions a test took so that the tree can be removed.
        for (const auto& path : locked_)
            chmod(path.c_str(), 0755);
        // remove_all deletes symbolic links themselves and does not follow them, so the links to
        // "..", to /proc and to /sys cost nothing outside the tree.
        fs::remove_all(root_);
    }
    // Ends in "/", as SearchDirectory requires, and serves as the prefix of every expected path.
    std::string Root() const { return root_.string() + "/"; }

    // A tree of words in files: names of mixed case and extension, hidden files and folders,
    // links to files and folders, spread over nested folders.
    void MakeTree()
    {
        // The seed is fixed and the standard defines the output of mt19937, so each run builds the
        // same tree. Adding, removing or reordering a draw changes everything drawn after it.
        std::mt19937 rng(7);
        const char* words[] = {"alpha", "Needle", "needle", "gamma", "delta", "omega"};
        // Extensions in several cases exercise the case-insensitive mask, and the empty one gives
        // names without a dot, which "*.*" must still match.
        const char* exts[] = {".txt", ".TXT", ".c", "", ".tar.gz", ".Txt"};
        std::vector<fs::path> dirs{root_};
        for (int i = 0; i < 12; ++i) {
            // The parent is any directory made so far, hidden ones included, so ordinary folders
            // can lie below hidden ones. The remainder 4 makes numbers 4 and 9 hidden: .hidden4
            // and .hidden9.
            fs::path dir = dirs[rng() % dirs.size()] /
                           (i % 5 == 4 ? ".hidden" + std::to_string(i) : "d" + std::to_string(i) + ".x");
            fs::create_directories(dir);
            dirs.push_back(dir);
        }
        for (int i = 0; i < 300; ++i) {
            const fs::path dir = dirs[rng() % dirs.size()];
            // Every seventeenth file is hidden: f0, f17, f34 and so on up to f289. The walk must
            // list these, unlike hidden folders.
            std::string name = (i % 17 == 0 ? "." : "") + std::string("f") + std::to_string(i) + exts[rng() % 6];
            std::string content;
            // Zero is possible and gives an empty file. A newline follows words 0, 9, 18 and so
            // on, so a match may lie well inside a line.
            const int n = static_cast<int>(rng() % 3000);
            for (int k = 0; k < n; ++k)
                content += std::string(words[rng() % 6]) + (k % 9 == 0 ? "\n" : " ");
            WriteFile(dir / name, content);
        }
        // Neither this link nor "up" may be entered or listed. Following "up" would lead from d0.x
        // back to its parent.
        fs::create_symlink(root_ / "d0.x", root_ / "linkdir");
        fs::create_symlink("../", root_ / "d0.x" / "up");
        WriteFile(root_ / "target.txt", "a Needle here");
        // Needs d1.x directly in the root. d0.x always lands there, being made while dirs holds
        // only the root, but the place of d1.x depends on the second draw of the fixed seed.
        fs::create_symlink(root_ / "target.txt", root_ / "d1.x" / "link.txt");
        // A link without a target is no entry for the walk, whose stat through it fails, nor for
        // find's -xtype f.
        fs::create_symlink(root_ / "missing", root_ / "dangling.txt");
    }

    fs::path root_;
    std::vector<std::string> locked_;
};

TEST_F(SearchWalkTest, FileFindListsWhatFindListsOnAGeneratedTree)
{
    MakeTree();
    struct TCase {
        const char* mask;
        const char* findName;
    };
    // find's -iname "*.*" needs a dot; the mask "*.*" matches every name.
    for (const TCase& row : {TCase{"*.*", "-name '*'"}, TCase{"*.txt", "-iname '*.txt'"},
                             TCase{"f1?.c", "-iname 'f1?.c'"}, TCase{"*", "-name '*'"}}) {
        SCOPED_TRACE(row.mask);
        TCollectingHost host;
        SearchDirectory(Root(), row.mask, host);
        // The find options mirror the walk's rules: -xdev stays on one file system, -prune skips
        // hidden folders, and -xtype f accepts a link by its target's type without descending
        // through links. -mindepth 1 exempts the start from the tests. sed folds a double slash
        // after the root.
        const std::string command = "cd '" + Root() +
                                    "' && find \"$PWD/\" -xdev -mindepth 1 -type d -name '.*' -prune -o -xtype f " +
                                    row.findName + " -print | sed 's|//|/|'";
        const std::vector<std::string> expected = Lines(command);
        // Two empty lists would compare equal, so the expected list must first hold something.
        EXPECT_GT(expected.size(), 1u);
        EXPECT_EQ(Sorted(host.files), expected);
    }
}

TEST_F(SearchWalkTest, WordFindAgreesWithGrep)
{
    MakeTree();
    for (const bool caseSensitive : {true, false}) {
        SCOPED_TRACE(caseSensitive);
        TWordFindScanner scanner("Needle", caseSensitive);
        TCollectingHost host;
        host.wordScanner = &scanner;
        SearchDirectory(Root(), "*.*", host);
        // The files grep finds, each with its first match (grep counts from 0, Word Find from 1).
        const std::string flags = caseSensitive ? "" : "i";
        // Under LC_ALL=C grep works on bytes, and -F takes the word literally. The find part is
        // the one from the test above, so grep sees just the files the walk should hand over.
        const std::vector<std::string> found = Lines(
            "cd '" + Root() +
            "' && find \"$PWD/\" -xdev -mindepth 1 -type d -name '.*' -prune -o -xtype f -print | sed 's|//|/|' | " +
            "LC_ALL=C xargs grep -lF" + flags + " Needle");
        std::vector<std::string> expected;
        // Collects the quoted paths for one grep call. With -o and -b grep prints
        // path:offset:match; awk keeps the first line of each path and adds 1. For "a Needle here"
        // grep gives offset 2, awk prints path:3, and the host must have recorded the same.
        std::string names;
        for (const std::string& file : found)
            names += " '" + file + "'";
        // -m1 stops after the first matching line, whose first -o match is the file's first.
        for (const std::string& line : Lines("LC_ALL=C grep -obaHF" + flags + " -m1 Needle" + names +
                                             " | awk -F: '!seen[$1]++ { print $1 \":\" $2 + 1 }'"))
            expected.push_back(line);
        EXPECT_GT(expected.size(), 10u);
        EXPECT_EQ(Sorted(host.wordHits), Sorted(expected));
        // grep -r over the same tree lists the same files: it too enters hidden folders, so
        // only the names the walk searched count.
        const std::vector<std::string> grepR =
            Lines("cd '" + Root() + "' && LC_ALL=C grep -rlF" + flags + " Needle \"$PWD/\" | sed 's|//|/|'");
        // The check goes one way only: each file found above must be here too. grep -r does not
        // follow links it meets, so link.txt is excused.
        std::set<std::string> grepSet(grepR.begin(), grepR.end());
        for (const std::string& file : found)
            EXPECT_TRUE(grepSet.count(file) || file.find("link.txt") != std::string::npos) << file;
    }
}

TEST_F(SearchWalkTest, AHostThatNeedsNoFileInfoLearnsTheSizesFromTheOpenFiles)
{
    MakeTree();
    // Spares the walk its stat of plain files and opens each one, as Word Find does.
    class TOpeningHost : public TCollectingHost {
    public:
        void FileEntry(const TWalkEntry& entry) override
        {
            files.push_back(entry.FullName());
            TWordFindScanner scanner("Needle", true);
            std::uint64_t position = 0;
            // Starts from the walk's values. A link comes with its size known and keeps it, as
            // null is passed below; a plain file comes with 0, and the open file must supply the
            // size.
            TWordFindFileInfo info{entry.size, entry.lastWrite};
            WordFindInFileAt(entry.directoryFd, std::string(entry.name), scanner, position, {},
                             entry.infoKnown ? nullptr : &info);
            sizes.push_back(info.size);
            if (entry.infoKnown)
                known.push_back(entry.FullName());
        }
        bool NeedsFileInfo() override { return false; }
        std::vector<std::string> known;
    };
    TCollectingHost statting;
    SearchDirectory(Root(), "*.*", statting);
    TOpeningHost opening;
    SearchDirectory(Root(), "*.*", opening);
    // Compared unsorted: both walks list the same unchanged directories, so the order must agree
    // too, and that lines up the sizes compared next.
    EXPECT_EQ(opening.files, statting.files);
    EXPECT_EQ(opening.sizes, statting.sizes);
    // Only the link to a file is stat'ed: the walk must follow it to know it is a file.
    EXPECT_EQ(opening.known, std::vector<std::string>{Root() + "d1.x/link.txt"});
    // The pump runs once per listed file and subdirectory, whether or not a stat was made.
    EXPECT_EQ(opening.pumps, statting.pumps);
}

TEST_F(SearchWalkTest, FilesComeBeforeSubdirectoriesAndNoDescentWhenTheBoxIsUnchecked)
{
    MakeTree();
    TCollectingHost host;
    host.descend = false;
    SearchDirectory(Root(), "*.*", host);
    EXPECT_EQ(host.directories, std::vector<std::string>{Root()});
    // The last slash of each path must be the one that ends the root, at index size - 1, so each
    // file lies directly in it.
    for (const std::string& file : host.files)
        EXPECT_EQ(file.rfind('/'), Root().size() - 1) << file;
}

TEST_F(SearchWalkTest, AStopEndsTheWalkAtTheNextPump)
{
    MakeTree();
    TCollectingHost host;
    // The pump runs before each hand-over, so the fifth call stops the walk with at most four
    // files delivered, and fewer if some calls were for subdirectories. A pump count of exactly 5
    // shows that no outer level pumps again after the stop.
    host.stopAfter = 5;
    SearchDirectory(Root(), "*.*", host);
    EXPECT_EQ(host.pumps, 5);
    EXPECT_LE(host.files.size(), 4u);
}

TEST_F(SearchWalkTest, HostileTreesNeitherHangNorCrash)
{
    // A FIFO, a link to "..", a 5 GiB sparse file, a tree 1,500 levels deep and an unlistable
    // directory.
    ASSERT_EQ(mkfifo((root_ / "pipe.txt").c_str(), 0644), 0);
    fs::create_symlink("..", root_ / "up");
    {
        std::ofstream sparse(root_ / "sparse.bin", std::ios::binary);
        // Seeking to 5 GiB minus one and writing a single byte gives exactly 5 GiB while using
        // hardly any disk space. The size does not fit in 32 bits. The block closes the stream
        // before the walk.
        sparse.seekp((std::int64_t{5} << 30) - 1);
        sparse.put('x');
    }
    fs::path deep = root_;
    std::string relative;
    // 1,500 levels of two characters make 3,000, which leaves room for the root within Linux's
    // path limit of 4,096 bytes; the walk opens each directory by its whole path.
    for (int i = 0; i < 1500; ++i)
        relative += "d/";
    ASSERT_EQ(
        std::system(
            ("cd '" + root_.string() + "' && mkdir -p " + relative + " && touch " + relative + "bottom.txt").c_str()),
        0);
    fs::create_directories(root_ / "locked");
    WriteFile(root_ / "locked" / "inside.txt", "x");
    // The mode is taken away only after the file inside is written, and the path is noted in
    // locked_ so that TearDown can restore it.
    chmod((root_ / "locked").c_str(), 0);
    locked_.push_back((root_ / "locked").string());

    TCollectingHost host;
    SearchDirectory(Root(), "*.*", host);
    const auto has = [&](const std::string& name) {
        return std::find(host.files.begin(), host.files.end(), Root() + name) != host.files.end();
    };
    EXPECT_FALSE(has("pipe.txt"));
    // An assertion that ends the test, because the index computed next is valid only if the name
    // was found.
    ASSERT_TRUE(has("sparse.bin"));
    const auto at = std::find(host.files.begin(), host.files.end(), Root() + "sparse.bin") - host.files.begin();
    EXPECT_EQ(host.sizes[at], std::int64_t{5} << 30);
    EXPECT_TRUE(has(relative + "bottom.txt"));
    // Root lists a directory whatever its mode, so this holds for other users only.
    if (geteuid() != 0) {
        EXPECT_FALSE(has("locked/inside.txt"));
    }
    for (const std::string& dir : host.directories)
        EXPECT_EQ(dir.find("up/"), std::string::npos) << dir;
    // Word Find opens none of them in a way that blocks: the FIFO is no entry at all.
    TWordFindScanner scanner("x", true);
    std::uint64_t position = 0;
    // An ordinary open of a FIFO for reading waits for a writer, and none ever comes here.
    EXPECT_EQ(WordFindInFile((root_ / "pipe.txt").string(), scanner, position), TWordFindResult::Unreadable);
}

TEST_F(SearchWalkTest, AnUnlistableDirectoryIsSkippedForAUserWhoCannotListIt)
{
    fs::create_directories(root_ / "locked" / "below");
    fs::create_directories(root_ / "open");
    WriteFile(root_ / "locked" / "inside.txt", "x");
    WriteFile(root_ / "open" / "after.txt", "x");
    chmod((root_ / "locked").c_str(), 0);
    locked_.push_back((root_ / "locked").string());
    // As root every directory lists; the walk then runs in a child that has become nobody.
    const auto walk = [&] {
        // The result is returned instead of checked here, because in the forked child a failed
        // expectation would not reach the parent's test report.
        TCollectingHost host;
        SearchDirectory(Root(), "*.*", host);
        const auto has = [&](const std::string& name) {
            return std::find(host.files.begin(), host.files.end(), Root() + name) != host.files.end();
        };
        return !has("locked/inside.txt") && has("open/after.txt");
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(walk());
        return;
    }
    // The child must be able to list the root as another user, whatever the umask made of its
    // mode.
    chmod(root_.c_str(), 0755);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. Exit code 2 tells a failed switch from a wrong walk, which gives 1.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // _exit leaves without running exit handlers or flushing stdio buffers copied from the
        // parent, so nothing is printed twice.
        _exit(walk() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SearchWalkTest, NoContentsAreReadThroughALinkIntoAPseudoFileSystem)
{
    // Links from an ordinary tree to files of proc and sysfs, and of debugfs and tracefs where
    // they are mounted, each with a text it surely holds (or none); a row whose target is not
    // there is left out.
    struct TRow {
        const char* target;
        const char* text;
    };
    const TRow rows[] = {
        {"/proc/self/status", "Name:"},
        {"/proc/self/pagemap", nullptr},
        {"/proc/version", "Linux"},
        {"/sys/kernel/uevent_seqnum", nullptr},
        {"/sys/kernel/mm/transparent_hugepage/enabled", "never"},
        {"/sys/kernel/debug/tracing/README", "tracing"},
        {"/sys/kernel/tracing/README", "tracing"},
    };
    std::vector<std::string> pseudo;
    std::string plain;
    for (const TRow& row : rows) {
        // With an error code the check returns false for a target that is missing or out of reach,
        // where the other overload could throw.
        std::error_code error;
        if (!fs::is_regular_file(row.target, error))
            continue;
        // Numbered by the rows kept, not by the table, and with at most seven rows by a single
        // digit. So the list is already in sorted order and can be compared with the sorted
        // records as it stands.
        const std::string name = "pseudo" + std::to_string(pseudo.size()) + ".txt";
        fs::create_symlink(row.target, root_ / name);
        pseudo.push_back(name);
        if (row.text)
            plain += std::string(row.text) + "\n";
    }
    ASSERT_FALSE(pseudo.empty());
    // The same texts in an ordinary file, named directly and through a link.
    WriteFile(root_ / "plain.txt", plain);
    fs::create_symlink(root_ / "plain.txt", root_ / "link.txt");

    // Word Find is asked even where the walk says no: the file it opens decides again. A
    // read is cut short after a few blocks, so a file that is read costs no more than that.
    class TReadingHost : public TCollectingHost {
    public:
        void FileEntry(const TWalkEntry& entry) override
        {
            const std::string name(entry.name);
            if (!entry.contentsReadable)
                notReadable.push_back(name);
            int blocks = 0;
            std::uint64_t position = 0;
            // The callback answers true from its fifth call on, which bounds the read.
            results[name] =
                WordFindInFileAt(entry.directoryFd, name, *wordScanner, position, [&blocks] { return ++blocks > 4; });
            if (OpenFileContents(entry.FullName()).read)
                opened.push_back(name);
        }
        std::vector<std::string> notReadable;
        std::map<std::string, TWordFindResult> results;
        std::vector<std::string> opened;
    };
    // Rows whose target was left out still run, with their text searched for in the links that do
    // exist.
    for (const TRow& row : rows) {
        const std::string text = row.text ? row.text : "x";
        SCOPED_TRACE(text);
        TWordFindScanner scanner(text, true);
        TReadingHost host;
        host.wordScanner = &scanner;
        SearchDirectory(Root(), "*.*", host);
        EXPECT_EQ(Sorted(host.notReadable), pseudo);
        EXPECT_EQ(Sorted(host.opened), (std::vector<std::string>{"link.txt", "plain.txt"}));
        for (const std::string& name : pseudo)
            EXPECT_EQ(host.results[name], TWordFindResult::Unreadable) << name;
        // The ordinary file holds only the texts of the rows kept, so a hit is expected just where
        // the text went into it. This shows that the scanner does find the text where reading is
        // allowed.
        if (row.text && plain.find(text) != std::string::npos) {
            EXPECT_EQ(host.results["plain.txt"], TWordFindResult::Found);
            EXPECT_EQ(host.results["link.txt"], TWordFindResult::Found);
        }
    }

    // Nor does Word Find by path.
    TWordFindScanner anyText("x", true);
    std::uint64_t hit = 0;
    EXPECT_EQ(WordFindInFile((root_ / pseudo.front()).string(), anyText, hit), TWordFindResult::Unreadable);

    // An ordinary file opened for the image and archive readers gives its bytes.
    const TByteSource source = OpenFileContents((root_ / "link.txt").string());
    ASSERT_TRUE(source.read);
    std::string bytes(static_cast<std::size_t>(source.size), '\0');
    int osError = 0;
    EXPECT_EQ(source.read(0, bytes.data(), bytes.size(), osError), source.size);
    EXPECT_EQ(bytes, plain);

    // A walk that starts on proc reads nothing there either.
    TWordFindScanner scanner("Name:", true);
    TReadingHost host;
    host.wordScanner = &scanner;
    host.descend = false;
    // Here the start itself lies on proc, so the answer comes from the walk's check of its first
    // directory and not from a link that leads to another device.
    SearchDirectory("/proc/self/", "status", host);
    EXPECT_EQ(host.notReadable, std::vector<std::string>{"status"});
    EXPECT_EQ(host.results["status"], TWordFindResult::Unreadable);
    EXPECT_TRUE(host.opened.empty());
}

TEST(SearchWalk, AppendBackslashAddsOneSlash)
{
    EXPECT_EQ(AppendBackslash("/home"), "/home/");
    EXPECT_EQ(AppendBackslash("/"), "/");
    EXPECT_EQ(AppendBackslash("/a/b/"), "/a/b/");
}

TEST(DriveRoots, FromMountTables)
{
    // Builds one line in the layout of /proc/self/mountinfo. The root is the part of the file
    // system that is mounted: "/" for a whole one, another path for a bind mount.
    const auto line = [](const std::string& root, const std::string& point, const std::string& type,
                         const std::string& source) {
        return "36 25 8:1 " + root + " " + point + " rw,relatime shared:1 - " + type + " " + source + " rw\n";
    };
    struct TCase {
        const char* name;
        std::string table;
        std::vector<std::string> texts;
        std::vector<TDriveType> types;
    };
    // An empty table still yields "/". In the third case the mount table writes the space as octal
    // 040, and the expected text has it decoded.
    const std::vector<TCase> cases = {
        {"empty table", "", {" (/)"}, {TDriveType::Fixed}},
        {"pseudo file systems left out",
         line("/", "/", "ext4", "/dev/sda1") + line("/", "/proc", "proc", "proc") +
             line("/", "/sys", "sysfs", "sysfs") + line("/", "/dev", "devtmpfs", "udev") +
             line("/", "/dev/pts", "devpts", "devpts") + line("/", "/sys/fs/cgroup", "cgroup2", "cgroup2") +
             line("/", "/snap/core/1", "squashfs", "/dev/loop0") +
             line("/", "/var/lib/docker/x", "overlay", "overlay") + line("/", "/run", "tmpfs", "tmpfs") +
             line("/", "/run/user/1000", "tmpfs", "tmpfs"),
         {" (/)"},
         {TDriveType::Fixed}},
        {"sorted by path with types",
         line("/", "/tmp", "tmpfs", "tmpfs") + line("/", "/", "ext4", "/dev/sda1") +
             line("/", "/home", "ext4", "/dev/sda2") + line("/", "/mnt/nas", "nfs4", "nas:/x") +
             line("/", "/media/cd", "iso9660", "/dev/sr0") +
             line("/", "/run/media/me/USB\\040STICK", "vfat", "/dev/sdb1"),
         {" (/)", " (/home)", " (/media/cd)", " (/mnt/nas)", " (/run/media/me/USB STICK)", " (/tmp)"},
         {TDriveType::Fixed, TDriveType::Fixed, TDriveType::CdRom, TDriveType::Remote, TDriveType::Removable,
          TDriveType::RamDisk}},
        {"bind mounts of single files left out, of folders kept",
         line("/", "/", "overlay", "overlay") + line("/etc/hosts", "/etc/hosts", "ext4", "/dev/sda1") +
             line("/srv/work", "/work", "ext4", "/dev/sda1"),
         {" (/)", " (/work)"},
         {TDriveType::Fixed, TDriveType::Fixed}},
        {"short and odd lines skipped",
         "garbage\n1 2 3\n" + line("/", "relative", "ext4", "x") + "1 2 3 4 5 6 7 8\n",
         {" (/)"},
         {TDriveType::Fixed}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The predicate answers whether a path is a folder, so the outcome does not depend on the
        // machine's own files.
        const auto roots =
            DriveRootsFromMountInfo(row.table, [](const std::string& path) { return path != "/etc/hosts"; });
        std::vector<std::string> texts;
        std::vector<TDriveType> types;
        for (const TDriveRoot& root : roots) {
            texts.push_back(DriveRootText(root));
            types.push_back(root.type);
        }
        EXPECT_EQ(texts, row.texts);
        EXPECT_EQ(types, row.types);
    }
    // The one check against the real machine: "/" sorts before any longer absolute path, so it
    // must come first.
    EXPECT_EQ(SystemDriveRoots().front().path, "/");
}

}  // namespace
