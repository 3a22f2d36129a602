/*
 * Exercises the settings store through its public calls and compares what they return with the
 * bytes the store leaves on disk. A fixture gives each test its own configuration folder and a way
 * to swap the store's file from outside, as a second copy of the program would. Some tests write,
 * swap the file for an identical one and read again, so that the answers depend on the saved text.
 * Others fork real processes, to compete for the store or to supply process ids that are running
 * or ended. The failure tests check both the error raised and that neither the file nor later
 * reads show the failed change.
 */
#include "Registry.h"
#include "ScopedConfigHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kKey = QStringLiteral("Software\\Vesk Software\\Orbelane\\Config");

// Each test gets its own configuration folder; the store follows XDG_CONFIG_HOME at every call.
class RegistryTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test touches the store without
    // a folder of its own.
    void SetUp() override { ASSERT_TRUE(config_.IsValid()); }

    QByteArray FileText() const
    {
        QFile file(RegistryFilePath());
        // A missing file and an empty one both give an empty array; tests that care about the
        // difference ask QFile::exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the file the way another copy of the program would: a new file renamed over it.
    void ReplaceFile(const QByteArray& text) const
    {
        // The folder may not exist yet: some tests put a file in place before the store has
        // written anything.
        QDir().mkpath(config_.Path() + QStringLiteral("/orbelane"));
        const QString temp = RegistryFilePath() + QStringLiteral(".other");
        QFile file(temp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // The plain system call replaces an existing target in one step, whereas QFile::rename
        // refuses when the target exists. The temporary file sits in the same folder, so the
        // rename stays within one file system.
        ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(RegistryFilePath()).constData()), 0);
    }

    TScopedConfigHome config_;
};

}  // namespace

TEST_F(RegistryTest, LivesInTheConfigFolder)
{
    EXPECT_EQ(RegistryFilePath(), config_.Path() + QStringLiteral("/orbelane/registry.reg"));
    EXPECT_FALSE(RegKeyExists(TRegRoot::CurrentUser, kKey));
    EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft")).has_value());
    EXPECT_FALSE(QFile::exists(RegistryFilePath()));  // reading writes nothing

    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft"), QStringLiteral("100"));
    // Keys that hold only keys are implied by their children's lines; empty roots keep theirs.
    EXPECT_EQ(FileText(), QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Config]\n"
                                     "\"WinLeft\"=\"100\"\n\n[HKEY_CLASSES_ROOT]\n\n[HKEY_LOCAL_MACHINE]\n"));
}

TEST_F(RegistryTest, FallsBackToHomeConfig)
{
    const QByteArray home = qgetenv("HOME");
    // Only the path is computed in this test. A store read or write here would reach the real
    // settings of whoever runs the tests.
    qputenv("XDG_CONFIG_HOME", "relative/is/ignored");
    EXPECT_EQ(RegistryFilePath(), QString::fromLocal8Bit(home) + QStringLiteral("/.config/orbelane/registry.reg"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryFilePath(), QString::fromLocal8Bit(home) + QStringLiteral("/.config/orbelane/registry.reg"));
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("HelpTop"), QStringLiteral("1"));
    // Every key name and the value name differ in case from the first write, so this must find the
    // existing entry and change its data, not add a second one.
    RegWriteValue(TRegRoot::CurrentUser, QStringLiteral("SOFTWARE\\vesk software\\ORBELANE\\config"),
                  QStringLiteral("helptop"), QStringLiteral("2"));
    EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("HELPTOP")), QStringLiteral("2"));
    EXPECT_EQ(RegValueNames(TRegRoot::CurrentUser, kKey), QStringList{QStringLiteral("HelpTop")});
    EXPECT_EQ(RegSubKeyNames(TRegRoot::CurrentUser, QStringLiteral("software")),
              QStringList{QStringLiteral("Vesk Software")});
    // The roots are separate trees.
    EXPECT_FALSE(RegKeyExists(TRegRoot::LocalMachine, kKey));
}

TEST_F(RegistryTest, AnyTextReadsBackUnchanged)
{
    // The last entry is a null string: it must come back as a present, empty value, which the
    // optional keeps apart from a missing one. Qt compares null and empty strings as equal.
    const QString values[] = {
        QStringLiteral("|1||0|||0||||/tmp/odd|name.txt"),
        QStringLiteral(" "),
        QStringLiteral("  leading and trailing  "),
        QString::fromUtf8("/home/j\xC3\xBCrgen/\xE6\x97\xA5\xE6\x9C\xAC.txt"),
        QStringLiteral("two\nlines\r\nand a tab\t"),
        QStringLiteral("quote \" and backslash \\ and [brackets]"),
        QString(QChar(1)) + QStringLiteral("control"),
        QString(QChar(0xFEFF)) + QStringLiteral("a zero-width no-break space first"),
        QString(),
    };
    int i = 0;
    for (const QString& value : values)
        RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("V%1").arg(i++), value);
    // Read back through a fresh parse of the file, as the next start would.
    ReplaceFile(FileText());
    // Starts again at 0 so that each value meets the name it was written under, V0 to V8.
    i = 0;
    for (const QString& value : values) {
        // Records the index before the read below increments it, so a failure reports the right
        // value.
        SCOPED_TRACE(i);
        EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("V%1").arg(i++)), value);
    }
}

TEST_F(RegistryTest, NamesReadBackUnchanged)
{
    // A name that begins with what a file's byte order mark would be is still the same name.
    const QString mark(QChar(0xFEFF));
    // The mark begins both the key name and the value name, so the key line and the value line are
    // each checked.
    RegWriteValue(TRegRoot::CurrentUser, kKey + QStringLiteral("\\") + mark + QStringLiteral("key"),
                  mark + QStringLiteral("name"), QStringLiteral("1"));
    ReplaceFile(FileText());
    EXPECT_EQ(RegSubKeyNames(TRegRoot::CurrentUser, kKey), QStringList{mark + QStringLiteral("key")});
    EXPECT_EQ(RegValueNames(TRegRoot::CurrentUser, kKey + QStringLiteral("\\") + mark + QStringLiteral("key")),
              QStringList{mark + QStringLiteral("name")});
}

TEST_F(RegistryTest, ChangesOfAnotherCopyAreKept)
{
    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("Ours"), QStringLiteral("1"));
    QByteArray text = FileText();
    // The added block follows the lines of the other two roots, so a key of the first root must be
    // accepted anywhere in the file.
    text += "\n[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Email]\n\"Theirs\"=\"2\"\n";
    ReplaceFile(text);
    EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, QStringLiteral("Software\\Vesk Software\\Orbelane\\Email"),
                           QStringLiteral("Theirs")),
              QStringLiteral("2"));
    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("Later"), QStringLiteral("3"));
    const QByteArray after = FileText();
    EXPECT_TRUE(after.contains("\"Ours\"=\"1\""));
    EXPECT_TRUE(after.contains("\"Theirs\"=\"2\""));
    EXPECT_TRUE(after.contains("\"Later\"=\"3\""));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kEach = 60;
    // Both processes run the loop below on the same key. Their value names differ, so 120 values
    // must exist at the end, and a missing one means that a save overwrote the other process's
    // change.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const QString who = child == 0 ? QStringLiteral("Child") : QStringLiteral("Parent");
    for (int i = 0; i < kEach; ++i)
        RegWriteValue(TRegRoot::CurrentUser, kKey, who + QString::number(i), QString::number(i));
    // Leaves without running destructors or the remaining tests, so the child does not destroy its
    // copy of the fixture while the parent still uses the folder.
    if (child == 0)
        ::_exit(0);
    int status = 0;
    // Waiting comes before reading, otherwise the child's last writes might not be in the file
    // yet.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ReplaceFile(FileText());
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("Child%1").arg(i)), QString::number(i));
        EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("Parent%1").arg(i)), QString::number(i));
    }
}

TEST_F(RegistryTest, AnUnreadableFileIsKeptAsideAndToldOnce)
{
    QStringList notices;
    // The notice comes once per run of the process, not once per test, so the count below depends
    // on no earlier test having used it up.
    SetRegistryNoticeHook([&](const QString& message) { notices << message; });
    ReplaceFile("this is not a settings file\n");
    EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft")).has_value());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(RegistryFilePath()));
    const QStringList aside = QDir(config_.Path() + QStringLiteral("/orbelane"))
                                  .entryList({QStringLiteral("registry.reg.bad-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(config_.Path() + QStringLiteral("/orbelane/") + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("this is not a settings file\n"));
    // The bad file was moved rather than copied, and the read put no new file in its place.
    EXPECT_FALSE(QFile::exists(RegistryFilePath()));

    // The store goes on working and writes a fresh file; a second bad file is not told again.
    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft"), QStringLiteral("5"));
    EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft")), QStringLiteral("5"));
    // The header is right but the key line lacks its closing bracket. This time the bad file is
    // met by a write, not by a read.
    ReplaceFile("REGEDIT4\n[broken\n");
    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("Other"), QStringLiteral("6"));
    EXPECT_EQ(notices.size(), 1);
    // The earlier value went with the replaced file; the store must start empty and not fall back
    // on the tree it had before.
    EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft")).has_value());
    EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("Other")), QStringLiteral("6"));
    // The hook refers to the local list, so it is removed before that list goes out of scope.
    SetRegistryNoticeHook({});
}

TEST_F(RegistryTest, BatchWritesOnceAndDropsWhatAFailedBatchChanged)
{
    RegBatch([&] {
        RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("A"), QStringLiteral("1"));
        EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("A")), QStringLiteral("1"));
        EXPECT_FALSE(QFile::exists(RegistryFilePath()));  // not yet written
    });
    EXPECT_TRUE(FileText().contains("\"A\"=\"1\""));

    EXPECT_THROW(RegBatch([&] {
                     RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("A"), QStringLiteral("2"));
                     throw std::runtime_error("stop");
                 }),
                 std::runtime_error);
    // Checks that the tree the store reads from was rolled back too, not just that the file was
    // left alone.
    EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("A")), QStringLiteral("1"));
}

TEST_F(RegistryTest, KeysAndValuesCanBeDeleted)
{
    // One write creates four nested keys, and the empty name sets the unnamed value of the last.
    RegWriteValue(TRegRoot::ClassesRoot, QStringLiteral(".txt\\shell\\open\\command"), QString(),
                  QStringLiteral("view %1"));
    RegWriteValue(TRegRoot::ClassesRoot, QStringLiteral(".txt"), QStringLiteral("Content Type"),
                  QStringLiteral("text/plain"));
    EXPECT_EQ(RegReadValue(TRegRoot::ClassesRoot, QStringLiteral(".TXT\\Shell\\Open\\Command"), QString()),
              QStringLiteral("view %1"));
    EXPECT_TRUE(RegDeleteValue(TRegRoot::ClassesRoot, QStringLiteral(".txt"), QStringLiteral("content type")));
    EXPECT_FALSE(RegDeleteValue(TRegRoot::ClassesRoot, QStringLiteral(".txt"), QStringLiteral("content type")));
    EXPECT_TRUE(RegDeleteKey(TRegRoot::ClassesRoot, QStringLiteral(".txt\\shell")));
    EXPECT_FALSE(RegKeyExists(TRegRoot::ClassesRoot, QStringLiteral(".txt\\shell\\open")));
    // By now the key has neither values nor subkeys, yet it stays until it is deleted itself.
    EXPECT_TRUE(RegKeyExists(TRegRoot::ClassesRoot, QStringLiteral(".txt")));
    EXPECT_FALSE(RegDeleteKey(TRegRoot::ClassesRoot, QString()));  // a root stays
}

TEST_F(RegistryTest, FailuresRaiseTheStoresMessages)
{
    try {
        RegCreateKey(TRegRoot::CurrentUser, QStringLiteral("Software\\Bad") + QChar(10) + QStringLiteral("Name"));
        FAIL() << "no error";
    } catch (const ERegistryError& error) {
        // The fixed text is 21 characters long, so 22 also takes in the first letter of the path,
        // the S of Software.
        EXPECT_EQ(QString::fromUtf8(error.what()).left(22), QStringLiteral("Failed to create key S"));
    }

    // 513 names are one more than the 512 levels allowed. The trailing separator adds only an
    // empty name, which is ignored.
    QString deep;
    for (int i = 0; i < 513; ++i)
        deep += QStringLiteral("K\\");
    EXPECT_THROW(RegCreateKey(TRegRoot::CurrentUser, deep), ERegistryError);

    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("Kept"), QStringLiteral("1"));
    // The configuration folder is a file now: nothing can be written there.
    config_.MakeUnwritable();
    try {
        // The empty path means the root itself, which needs no creating, so the error must be the
        // one about setting data and not the one about creating a key.
        RegWriteValue(TRegRoot::CurrentUser, QString(), QStringLiteral("WinTop"), QStringLiteral("7"));
        FAIL() << "no error";
    } catch (const ERegistryError& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'WinTop'");
    }
    EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, QString(), QStringLiteral("WinTop")).has_value());
}

TEST_F(RegistryTest, AHugeFileIsNotReadIntoMemory)
{
    ReplaceFile("REGEDIT4\n");
    // Here truncate lengthens the file: it becomes 17 MB of mostly zero bytes without that much
    // being written.
    ASSERT_EQ(::truncate(QFile::encodeName(RegistryFilePath()).constData(), 17 * 1024 * 1024), 0);
    EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft")).has_value());
    EXPECT_FALSE(QFile::exists(RegistryFilePath()));
    EXPECT_EQ(QDir(config_.Path() + QStringLiteral("/orbelane"))
                  .entryList({QStringLiteral("registry.reg.bad-*")}, QDir::Files)
                  .size(),
              1);
    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft"), QStringLiteral("1"));
    EXPECT_LT(QFileInfo(RegistryFilePath()).size(), 1024);
}

namespace {

// A process that runs until the object goes, for a pid that is certain to be alive.
class TLiveChild {
public:
    TLiveChild() : pid_(::fork())
    {
        if (pid_ == 0) {
            // pause returns after a handled signal, so the loop keeps the child from running on
            // into the test's code.
            while (true)
                ::pause();
        }
    }
    ~TLiveChild()
    {
        // After a failed fork the pid is -1, and kill would then signal every process it may
        // reach.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and reap the same pid a second time, when it may already belong to another
    // process.
    TLiveChild(const TLiveChild&) = delete;
    TLiveChild& operator=(const TLiveChild&) = delete;
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_;
};

// The pid of a process that has ended and been reaped.
pid_t DeadPid()
{
    // The child must be reaped as well as ended, because an unreaped process still holds its pid
    // and looks alive to a check by signal.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace

TEST_F(RegistryTest, TheNextWriteRemovesTheTemporaryFilesOfEndedWriters)
{
    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("First"), QStringLiteral("1"));
    const TLiveChild running;
    const TLiveChild reused;
    ASSERT_GT(running.Pid(), 0);
    ASSERT_GT(reused.Pid(), 0);
    const pid_t dead = DeadPid();
    // A second ended pid is needed because the file name is built from the pid alone, and two
    // cases with the same pid would share one file.
    const pid_t deadToo = DeadPid();
    ASSERT_GT(dead, 0);
    ASSERT_GT(deadToo, 0);
    const QString folder = config_.Path() + QStringLiteral("/orbelane/");
    const QString temp = QStringLiteral("registry.reg.tmp");

    struct TCase {
        const char* what;
        QString name;
        bool backdated;  // last written long before the process of its pid started
        bool otherUser;
        bool kept;
    };
    // A leftover goes only if its name is the prefix plus a whole pid, it belongs to this user,
    // and its writer is gone. A running pid does not save a file older than that process: the file
    // from 2001 must have come from an earlier holder of the number.
    const TCase cases[] = {
        {"ended writer", temp + QString::number(dead), false, false, false},
        {"running writer", temp + QString::number(running.Pid()), false, false, true},
        {"pid taken again since", temp + QString::number(reused.Pid()), true, false, false},
        {"another user's", temp + QString::number(deadToo), false, true, true},
        {"not a pid", temp + QStringLiteral("12x"), false, false, true},
        {"another file", QStringLiteral("notes.tmp") + QString::number(dead), false, false, true},
    };
    const bool root = ::geteuid() == 0;  // only root can give a file to another user
    const bool startTimes = QFile::exists(QStringLiteral("/proc/self/stat"));
    // Both loops use this test, so a case whose file could not be set up is not checked either.
    const auto tried = [&](const TCase& c) { return (!c.otherUser || root) && (!c.backdated || startTimes); };
    for (const TCase& c : cases) {
        if (!tried(c))
            continue;
        const QByteArray path = QFile::encodeName(folder + c.name);
        QFile file(folder + c.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.what;
        file.write("REGEDIT4\n[HKEY_CURRENT_USER\n");  // cut off by the kill
        file.close();
        // Done after the file is closed, since writing would set its modification time to now
        // again.
        if (c.backdated) {
            const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};  // 2001
            ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0) << c.what;
        }
        if (c.otherUser) {
            ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0) << c.what;
        }
    }

    // The first write came before these files existed, so this single change has to do all the
    // removing.
    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("Next"), QStringLiteral("2"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (!tried(c))
            continue;
        EXPECT_EQ(QFile::exists(folder + c.name), c.kept);
    }
    EXPECT_FALSE(QFile::exists(folder + temp + QString::number(::getpid())));
    EXPECT_TRUE(FileText().contains("\"Next\"=\"2\""));
}

TEST_F(RegistryTest, ASaveNeverGrowsPastWhatTheStoreReads)
{
    // One chain of 500 keys with long names: 70 KB as the deepest key's line alone, but
    // 17 MB if every key of the chain had a line of its own.
    QByteArray path = "HKEY_CURRENT_USER";
    // Each name is 136 letters and 4 digits, 141 bytes with its separator, so the full path is 17
    // + 500 * 141 = 70517 bytes. Counting from 1000 keeps the names equally long, and 500 levels
    // stay below the limit of 512.
    for (int i = 0; i < 500; ++i)
        path += "\\" + QByteArray(136, 'k') + QByteArray::number(1000 + i);
    ReplaceFile("REGEDIT4\n\n[" + path + "]\n\"deep\"=\"1\"\n");
    const QString deepKey = QString::fromLatin1(path.mid(QByteArrayLiteral("HKEY_CURRENT_USER\\").size()));
    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft"), QStringLiteral("1"));
    // The bound is 142058 bytes: enough for the deepest key's line and the small entries, far too
    // little for a line per key.
    EXPECT_LT(FileText().size(), 2 * path.size() + 1024);
    EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, deepKey, QStringLiteral("deep")), QStringLiteral("1"));
    EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft")), QStringLiteral("1"));
    // Keys that hold only keys come back from their children's lines; empty keys keep theirs.
    RegCreateKey(TRegRoot::CurrentUser, QStringLiteral("Software\\Empty"));
    EXPECT_TRUE(RegKeyExists(TRegRoot::CurrentUser, QStringLiteral("Software\\Empty")));
    EXPECT_TRUE(FileText().contains("[HKEY_CURRENT_USER\\Software\\Empty]"));
    // The closing bracket makes this match only a line for Software itself, not those of the keys
    // below it.
    EXPECT_FALSE(FileText().contains("[HKEY_CURRENT_USER\\Software]"));
}

TEST_F(RegistryTest, AChangeThatWouldMakeTheFileTooLargeFailsAndKeepsTheFile)
{
    RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("WinLeft"), QStringLiteral("1"));
    const QByteArray before = FileText();
    EXPECT_THROW(RegWriteValue(TRegRoot::CurrentUser, kKey, QStringLiteral("Big"), QString(17 * 1024 * 1024, u'x')),
                 ERegistryError);
    EXPECT_EQ(FileText(), before);
    // The oversized value must be gone from what the store reads as well as absent from the file.
    EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, kKey, QStringLiteral("Big")).has_value());
}
