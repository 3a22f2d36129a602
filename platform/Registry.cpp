#include "Registry.h"

#include "RegistryFile_p.h"
#include "XdgFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sstream>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One key. Names are looked up through case-folded indexes, so that a file with very many
// keys or values loads in linear time.
struct TNode {
    QString name;
    std::vector<std::pair<QString, QString>> values;
    std::vector<std::unique_ptr<TNode>> children;
    QHash<QString, TNode*> childIndex;
    QHash<QString, std::size_t> valueIndex;

    TNode* Child(const QString& childName) const { return childIndex.value(childName.toCaseFolded(), nullptr); }
    TNode* ChildOrNew(const QString& childName)
    {
        if (TNode* existing = Child(childName))
            return existing;
        children.push_back(std::make_unique<TNode>());
        children.back()->name = childName;
        childIndex.insert(childName.toCaseFolded(), children.back().get());
        return children.back().get();
    }
    bool EraseChild(const QString& childName)
    {
        TNode* child = Child(childName);
        if (!child)
            return false;
        childIndex.remove(childName.toCaseFolded());
        children.erase(std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == child; }));
        return true;
    }
    std::pair<QString, QString>* Value(const QString& valueName)
    {
        const auto it = valueIndex.constFind(valueName.toCaseFolded());
        return it == valueIndex.constEnd() ? nullptr : &values[*it];
    }
    void SetValue(const QString& valueName, const QString& data)
    {
        if (auto* existing = Value(valueName)) {
            existing->second = data;
            return;
        }
        valueIndex.insert(valueName.toCaseFolded(), values.size());
        values.emplace_back(valueName, data);
    }
    bool EraseValue(const QString& valueName)
    {
        const auto it = valueIndex.constFind(valueName.toCaseFolded());
        if (it == valueIndex.constEnd())
            return false;
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(*it));
        valueIndex.clear();
        for (std::size_t i = 0; i < values.size(); ++i)
            valueIndex.insert(values[i].first.toCaseFolded(), i);
        return true;
    }
    void Clear()
    {
        values.clear();
        children.clear();
        childIndex.clear();
        valueIndex.clear();
    }
};

// Far beyond any settings the program writes; a larger file is not ours and is not read into
// memory.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;

constexpr TRegRoot kRoots[] = {TRegRoot::CurrentUser, TRegRoot::ClassesRoot, TRegRoot::LocalMachine};

// What identifies one version of the file on disk: a replacement by rename changes the inode.
struct TFileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const TFileStamp& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

struct TStore {
    QString filePath;  // the file the cached tree came from
    TFileStamp stamp;
    TNode tree;  // children: the three roots
    bool loaded = false;
    int batchDepth = 0;
    int lockFd = -1;
    bool lockHeld = false;  // false where the file system has no locks: lockFd is then only open
    bool dirty = false;
    QString failure;
    bool noticeGiven = false;
    TRegistryNoticeHook noticeHook;
};

TStore& Store()
{
    static TStore store;
    return store;
}

TFileStamp StampOf(const QByteArray& path)
{
    TFileStamp stamp;
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        stamp.exists = true;
        stamp.dev = st.st_dev;
        stamp.ino = st.st_ino;
        stamp.size = st.st_size;
        stamp.mtime = st.st_mtim;
    }
    return stamp;
}

QStringList SplitPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The file's UTF-8 as text. Not QString::fromUtf8, which drops a U+FEFF at the start as a byte
// order mark: a value or a value name that begins with one would lose it at every load.
QString FromFileText(const std::string& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

void ResetTree(TNode& tree)
{
    tree.Clear();
    for (const TRegRoot root : kRoots)
        tree.ChildOrNew(RegRootName(root));
}

void BuildTree(TNode& tree, const std::vector<TRegFileKey>& keys)
{
    ResetTree(tree);
    for (const TRegFileKey& key : keys) {
        const QStringList names = SplitPath(FromFileText(key.path));
        // Keys under a root we do not know are dropped; the three roots always exist.
        if (names.isEmpty() || !tree.Child(names.front()))
            continue;
        TNode* node = &tree;
        for (const QString& name : names)
            node = node->ChildOrNew(name);
        for (const TRegFileValue& value : key.values)
            node->SetValue(FromFileText(value.name), FromFileText(value.data));
    }
}

void FlattenTree(const TNode& node, const QString& path, std::vector<TRegFileKey>& out)
{
    // A key gets a line of its own when it holds values or nothing at all, so that empty keys
    // survive a round trip. A key that holds only keys is implied by their lines: listing it
    // too would make a chain of n keys cost n * n path names, and a file the store reads could
    // grow past what it reads at the next save.
    if (!node.values.empty() || node.children.empty()) {
        TRegFileKey key;
        key.path = path.toStdString();
        for (const auto& value : node.values)
            key.values.push_back({value.first.toStdString(), value.second.toStdString()});
        out.push_back(std::move(key));
    }
    for (const auto& child : node.children)
        FlattenTree(*child, path + QLatin1Char('\\') + child->name, out);
}

bool ReadWholeFile(const QByteArray& path, std::string& out, int& error)
{
    out.clear();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = EINVAL;
        ::close(fd);
        return false;
    }
    if (st.st_size > kMaxFileBytes) {
        error = EFBIG;
        ::close(fd);
        return false;
    }
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > static_cast<std::size_t>(kMaxFileBytes)) {
            error = EFBIG;
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

QString AsideName(const QString& filePath)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = filePath + QStringLiteral(".bad-") + stamp;
    for (int i = 2; QFileInfo::exists(candidate); ++i)
        candidate = filePath + QStringLiteral(".bad-") + stamp + QLatin1Char('-') + QString::number(i);
    return candidate;
}

QString Where(const TRegFileResult& parsed)
{
    return parsed.line > 0 ? QStringLiteral(" (line %1)").arg(parsed.line) : QStringLiteral(" (too large)");
}

void Notice(TStore& store, const QString& message)
{
    if (store.noticeGiven)
        return;
    store.noticeGiven = true;
    if (store.noticeHook)
        store.noticeHook(message);
}

bool Lock(TStore& store);
void Unlock(TStore& store);

// Brings the cached tree in line with the file. With force the file is read even when its
// stamp looks unchanged (under the lock, before a change).
void Load(TStore& store, bool force)
{
    const QString path = RegistryFilePath();
    const QByteArray native = QFile::encodeName(path);
    const TFileStamp stamp = StampOf(native);
    if (!force && store.loaded && store.filePath == path && store.stamp == stamp)
        return;
    store.filePath = path;
    store.stamp = stamp;
    store.loaded = true;
    if (!stamp.exists) {
        ResetTree(store.tree);
        return;
    }
    std::string text;
    int error = 0;
    TRegFileResult parsed;
    if (!ReadWholeFile(native, text, error)) {
        if (error != EFBIG) {
            // Unreadable (permissions, not a file): run on defaults; writing reports the fault.
            ResetTree(store.tree);
            return;
        }
        parsed.code = TRegFileCode::BadValueLine;  // too large to be a settings file
    } else {
        parsed = ParseRegistryFile(text);
        if (parsed.code == TRegFileCode::Ok) {
            BuildTree(store.tree, parsed.keys);
            return;
        }
    }
    ResetTree(store.tree);
    if (store.lockFd < 0) {
        // Another copy may be replacing the file right now: decide under the lock.
        if (!Lock(store))
            return;
        Load(store, true);
        Unlock(store);
        return;
    }
    // Keep the user's file for inspection; a new one is written at the next change.
    const QString aside = AsideName(path);
    if (::rename(native.constData(), QFile::encodeName(aside).constData()) == 0) {
        store.stamp = StampOf(native);
        Notice(store, QStringLiteral("The settings file %1 could not be read%2. It was kept as %3, "
                                     "and Orbelane starts with its default settings.")
                          .arg(path, Where(parsed), aside));
    } else {
        Notice(store, QStringLiteral("The settings file %1 could not be read%2. Orbelane runs with its "
                                     "default settings.")
                          .arg(path, Where(parsed)));
    }
}

TNode* FindKey(TStore& store, TRegRoot root, const QString& path)
{
    TNode* node = store.tree.Child(RegRootName(root));
    for (const QString& name : SplitPath(path)) {
        if (!node)
            return nullptr;
        node = node->Child(name);
    }
    return node;
}

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A writer puts the new file beside the old one as "registry.reg.tmp<pid>" before renaming it
// over the old one, so that two writers never share one.
constexpr char kTempInfix[] = ".tmp";

// The pid of a temporary file's name ("registry.reg.tmp1234"), or 0 when the name is not one.
pid_t TempFilePid(std::string_view name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 10 || name.substr(0, prefix.size()) != prefix)
        return 0;
    long long pid = 0;
    for (const char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');  // at most ten digits: no overflow
    }
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

// When the process pid started, in seconds since the epoch; nothing when that cannot be told.
std::optional<std::int64_t> ProcessStartTime(pid_t pid)
{
    std::string text;
    int error = 0;
    // Field 22 of /proc/<pid>/stat counts clock ticks since boot; the name in field 2 may hold
    // blanks and parentheses, so fields are counted from its last ')'.
    if (!ReadWholeFile(QByteArray("/proc/") + QByteArray::number(static_cast<qint64>(pid)) + "/stat", text, error))
        return std::nullopt;
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    int number = 2;
    while (number < 22 && fields >> field)
        ++number;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (number != 22 || ticksPerSecond <= 0)
        return std::nullopt;
    std::string stat;
    if (!ReadWholeFile("/proc/stat", stat, error))
        return std::nullopt;
    const std::size_t at = stat.find("\nbtime ");
    if (at == std::string::npos)
        return std::nullopt;
    try {
        return std::stoll(stat.substr(at + 7, 20)) + std::stoll(field) / ticksPerSecond;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Whether a writer of that pid may still be writing a file last written at written: its
// process runs and had started by then. A pid that a process started since has taken again
// names a writer that has ended. The start time is known to a second or so (boot time and clock
// ticks), hence the margin; an unknown start keeps the file.
bool WriterMayRun(pid_t pid, const timespec& written)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    constexpr std::int64_t kMarginSeconds = 5;
    const std::optional<std::int64_t> started = ProcessStartTime(pid);
    return !started || *started <= static_cast<std::int64_t>(written.tv_sec) + kMarginSeconds;
}

// A writer killed between creating its temporary file and renaming it leaves the file behind;
// the next writer removes it. Called under the lock, where no writer that takes the lock is
// between the two; still only the files of ended writers go (a copy that could not lock may be
// writing), and only the user's own.
void RemoveTempFilesOfEndedWriters(const QByteArray& native)
{
    const int slash = native.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? native.left(slash) : QByteArray("/");
    const std::string prefix = (native.mid(slash + 1) + kTempInfix).toStdString();
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const uid_t self = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = TempFilePid(entry->d_name, prefix);
        if (pid == 0 || pid == ::getpid())
            continue;  // our own is overwritten and renamed now
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != self)
            continue;
        if (!WriterMayRun(pid, st.st_mtim))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Writes the cached tree to the file: temporary file, flushed, then renamed over the old one.
bool Persist(TStore& store)
{
    std::vector<TRegFileKey> keys;
    for (const auto& root : store.tree.children)
        FlattenTree(*root, root->name, keys);
    const std::string text = FormatRegistryFile(keys);
    // Never write what the next load would refuse and move aside: the change fails instead.
    if (text.size() > static_cast<std::size_t>(kMaxFileBytes))
        return false;
    const QByteArray native = QFile::encodeName(store.filePath);
    if (store.lockHeld)
        RemoveTempFilesOfEndedWriters(native);
    const QByteArray temp = native + kTempInfix + QByteArray::number(static_cast<qint64>(::getpid()));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temp.constData(), native.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    store.stamp = StampOf(native);
    return true;
}

bool Lock(TStore& store)
{
    const QString path = RegistryFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool held = true;
    while (::flock(fd, LOCK_EX) != 0) {
        // A file system without locks (some network mounts) still gets whole-file
        // replacement; only the merge with another copy's changes is then not guarded.
        if (errno == ENOLCK || errno == EOPNOTSUPP) {
            held = false;
            break;
        }
        if (errno != EINTR) {
            ::close(fd);
            return false;
        }
    }
    store.lockFd = fd;
    store.lockHeld = held;
    return true;
}

void Unlock(TStore& store)
{
    if (store.lockFd >= 0) {
        ::flock(store.lockFd, LOCK_UN);
        ::close(store.lockFd);
        store.lockFd = -1;
        store.lockHeld = false;
    }
}

// Notes that the tree changed; the first change of a batch names the failure the user sees
// when the batch cannot be saved.
void MarkChanged(TStore& store, const QString& failure)
{
    store.dirty = true;
    if (store.failure.isEmpty())
        store.failure = failure;
}

void RunBatch(const std::function<void()>& work)
{
    TStore& store = Store();
    if (store.batchDepth > 0) {
        work();
        return;
    }
    const bool locked = Lock(store);
    store.batchDepth = 1;
    store.dirty = false;
    store.failure.clear();
    try {
        // Another copy of the program may have changed the file since we last looked.
        Load(store, true);
        work();
    } catch (...) {
        store.batchDepth = 0;
        store.loaded = false;
        Unlock(store);
        throw;
    }
    store.batchDepth = 0;
    const bool saved = !store.dirty || (locked && Persist(store));
    if (!saved)
        store.loaded = false;  // the next read sees the file as it is, without the lost change
    Unlock(store);
    if (!saved)
        throw ERegistryError(store.failure.isEmpty()
                                 ? QStringLiteral("Failed to save the settings to %1").arg(store.filePath)
                                 : store.failure);
}

TStore& ForReading()
{
    TStore& store = Store();
    if (store.batchDepth == 0)
        Load(store, false);
    return store;
}

QString FailedToCreate(TRegRoot root, const QString& path)
{
    const QStringList names = SplitPath(path);
    return QStringLiteral("Failed to create key %1")
        .arg(names.isEmpty() ? RegRootName(root) : names.join(QLatin1Char('\\')));
}

// Creates the key below the root; false when a name cannot be stored.
TNode* CreatePath(TStore& store, TRegRoot root, const QString& path, bool& created)
{
    created = false;
    const QStringList names = SplitPath(path);
    if (static_cast<std::size_t>(names.size()) > kMaxRegKeyDepth)
        return nullptr;
    TNode* node = store.tree.Child(RegRootName(root));
    for (const QString& name : names) {
        if (!IsValidRegKeyName(name.toStdString()))
            return nullptr;
        TNode* child = node->Child(name);
        if (!child) {
            child = node->ChildOrNew(name);
            created = true;
        }
        node = child;
    }
    return node;
}

}  // namespace

QString RegRootName(TRegRoot root)
{
    switch (root) {
    case TRegRoot::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case TRegRoot::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case TRegRoot::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return {};
}

QString RegistryFilePath()
{
    return XdgConfigHome() + QStringLiteral("/orbelane/registry.reg");
}

void SetRegistryNoticeHook(TRegistryNoticeHook hook)
{
    Store().noticeHook = std::move(hook);
}

bool RegKeyExists(TRegRoot root, const QString& path)
{
    return FindKey(ForReading(), root, path) != nullptr;
}

void RegCreateKey(TRegRoot root, const QString& path)
{
    RunBatch([&] {
        TStore& store = Store();
        bool created = false;
        if (!CreatePath(store, root, path, created))
            throw ERegistryError(FailedToCreate(root, path));
        if (created)
            MarkChanged(store, FailedToCreate(root, path));
    });
}

bool RegDeleteKey(TRegRoot root, const QString& path)
{
    const QStringList names = SplitPath(path);
    if (names.isEmpty())
        return false;  // a root is never deleted
    bool deleted = false;
    RunBatch([&] {
        TStore& store = Store();
        TNode* parent = FindKey(store, root, QStringList(names.mid(0, names.size() - 1)).join(QLatin1Char('\\')));
        if (!parent)
            return;
        if (parent->EraseChild(names.back())) {
            deleted = true;
            MarkChanged(store, QStringLiteral("Failed to delete key %1").arg(names.join(QLatin1Char('\\'))));
        }
    });
    return deleted;
}

QStringList RegSubKeyNames(TRegRoot root, const QString& path)
{
    QStringList names;
    if (const TNode* node = FindKey(ForReading(), root, path))
        for (const auto& child : node->children)
            names << child->name;
    return names;
}

bool RegIsValidKeyName(const QString& name)
{
    return IsValidRegKeyName(name.toStdString());
}

QStringList RegValueNames(TRegRoot root, const QString& path)
{
    QStringList names;
    if (const TNode* node = FindKey(ForReading(), root, path))
        for (const auto& value : node->values)
            names << value.first;
    return names;
}

std::optional<QString> RegReadValue(TRegRoot root, const QString& path, const QString& name)
{
    if (TNode* node = FindKey(ForReading(), root, path))
        if (const auto* value = node->Value(name))
            return value->second;
    return std::nullopt;
}

void RegWriteValue(TRegRoot root, const QString& path, const QString& name, const QString& data)
{
    RunBatch([&] {
        TStore& store = Store();
        bool created = false;
        TNode* node = CreatePath(store, root, path, created);
        if (!node)
            throw ERegistryError(FailedToCreate(root, path));
        if (created)
            MarkChanged(store, FailedToCreate(root, path));
        if (const auto* existing = node->Value(name); existing && existing->second == data && !created)
            return;
        node->SetValue(name, data);
        MarkChanged(store, QStringLiteral("Failed to set data for '%1'").arg(name));
    });
}

bool RegDeleteValue(TRegRoot root, const QString& path, const QString& name)
{
    bool deleted = false;
    RunBatch([&] {
        TStore& store = Store();
        TNode* node = FindKey(store, root, path);
        if (!node)
            return;
        if (node->EraseValue(name)) {
            deleted = true;
            MarkChanged(store, QStringLiteral("Failed to delete value '%1'").arg(name));
        }
    });
    return deleted;
}

void RegBatch(const std::function<void()>& work)
{
    RunBatch(work);
}
