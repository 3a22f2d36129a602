// The file viewer control: properties, opening and its errors, line counts through the base
// viewer's keys, property changes on an open viewer, the hex search's selection.
#include "OvcFileViewer.h"

#include "OvcController.h"
#include "OvcExceptions.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Makes the protected line access and the caret public, so that the tests can check them directly.
class TTestFileViewer : public TOvcFileViewer {
public:
    using TOvcBaseViewer::CaretPos;
    using TOvcCustomFileViewer::ClampLine;
    using TOvcCustomFileViewer::GetLineText;
    using TOvcFileViewer::TOvcFileViewer;

    // Copies by the returned length and not up to a terminator, so a line compares exactly
    // whatever bytes it holds.
    std::string Line(TLineIndex line)
    {
        TColIndex len = 0;
        const char* text = GetLineText(line, len);
        return std::string(text, static_cast<std::size_t>(len));
    }
};

// A shown window with a controller and a focused viewer. Both are children of form_, which deletes
// them, so the raw pointers need no cleanup.
class TFileViewerForm {
public:
    TFileViewerForm()
    {
        controller_ = new TOvcController(&form_);
        viewer_ = new TTestFileViewer(&form_);
        viewer_->setObjectName(QStringLiteral("HexView1"));
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(13);
        viewer_->SetFixedFont(font);
        viewer_->setGeometry(0, 0, 600, 300);
        form_.resize(640, 340);
        form_.show();
        // Lets the window handle its show events before the viewer asks for the focus.
        QApplication::processEvents();
        viewer_->setFocus();
        QApplication::processEvents();
    }
    TTestFileViewer& V() { return *viewer_; }

private:
    QWidget form_;
    TOvcController* controller_;
    TTestFileViewer* viewer_;
};

QString WriteFile(const std::string& leaf, const std::string& bytes)
{
    return QString::fromStdString(WriteTempFile(leaf, bytes));
}

std::string Repeat(const std::string& unit, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

// Qt returns null when no override cursor is set, so an hourglass that was set and not removed
// shows up here.
bool NoBusyCursor()
{
    return QGuiApplication::overrideCursor() == nullptr;
}

TEST(FileViewer, Defaults)
{
    TFileViewerForm form;
    TTestFileViewer& v = form.V();
    EXPECT_EQ(v.BufferPageCount(), 16);
    EXPECT_TRUE(v.FilterChars());
    EXPECT_FALSE(v.InHexMode());
    EXPECT_EQ(v.TheByte(), 13);
    EXPECT_FALSE(v.IsOpen());
    EXPECT_TRUE(v.GetFileName().isEmpty());
    EXPECT_EQ(v.GetLineCount(), 0);
    // Read by name through the meta-object; TheByte passes through the int wrappers of
    // TOvcFileViewer there.
    EXPECT_EQ(v.property("BufferPageCount").toInt(), 16);
    EXPECT_EQ(v.property("TheByte").toInt(), 13);
    // Counts outside 2..512 move to the nearer bound: 0 becomes 2 and 1000 becomes 512.
    v.SetBufferPageCount(0);
    EXPECT_EQ(v.BufferPageCount(), 2);
    v.setProperty("BufferPageCount", 1000);
    EXPECT_EQ(v.BufferPageCount(), 512);
}

TEST(FileViewer, EmptyNameStaysClosedWithoutError)
{
    TFileViewerForm form;
    EXPECT_NO_THROW(form.V().SetIsOpen(true));
    EXPECT_FALSE(form.V().IsOpen());
    EXPECT_EQ(form.V().GetLineCount(), 0);
}

// A bound Unix socket: open() refuses it with ENXIO, which has no code of its own.
std::string MakeSocket()
{
    const std::string path = (fs::path(TestTempDir()) / "sock").string();
    ::unlink(path.c_str());
    // bind creates the socket's file and fails if the path already exists, hence the unlink before
    // it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // An empty path tells the caller that the setup failed, which it asserts on before using the
    // path.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return {};
    return path;
}

TEST(FileViewer, OpenErrorsRaiseTheirMessages)
{
    const std::string socketPath = MakeSocket();
    ASSERT_FALSE(socketPath.empty());
    // A missing file and a missing folder must be told apart, although open() reports ENOENT for
    // both. A directory and a device share code 5, and an error without a mapping keeps its errno,
    // which the message then shows as a number.
    const struct {
        const char* name;
        QString path;
        int code;
        const char* message;
    } rows[] = {
        {"missing file", QString::fromStdString((fs::path(TestTempDir()) / "missing.txt").string()), 2,
         "Viewer: file not found"},
        {"missing folder", QString::fromStdString((fs::path(TestTempDir()) / "none/x.txt").string()), 3,
         "Viewer: path not found or invalid file name"},
        {"directory", QString::fromStdString(fs::path(TestTempDir()).string()), 5, "Viewer: file access denied"},
        {"device", QStringLiteral("/dev/null"), 5, "Viewer: file access denied"},
        {"socket", QString::fromStdString(socketPath), ENXIO, "Viewer triggered I/O error 6"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh form for each row, so no state left by one failed opening can hide the result of
        // the next.
        TFileViewerForm form;
        TTestFileViewer& v = form.V();
        v.SetFileName(row.path);
        try {
            v.SetIsOpen(true);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode, row.code);
            EXPECT_STREQ(e.what(), row.message);
        }
        // A failed opening must leave the viewer closed, with no lines and without the hourglass.
        EXPECT_FALSE(v.IsOpen());
        EXPECT_EQ(v.GetLineCount(), 0);
        EXPECT_TRUE(NoBusyCursor());
    }
}

TEST(FileViewer, TooManyOpenFiles)
{
    const QString path = WriteFile("fine.txt", "fine");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // Built before the limit drops, so the window gets whatever descriptors it needs.
    TFileViewerForm form;
    TTestFileViewer& v = form.V();
    v.SetFileName(path);
    std::vector<int> fds;
    rlimit low = old;
    // Lowers the soft limit alone, which lets the process raise it again afterwards; 256 also
    // keeps the filling loop short.
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // Duplicates descriptor 0 until dup fails, which leaves none for the viewer's own open.
    for (int fd; (fd = ::dup(0)) >= 0;)
        fds.push_back(fd);
    int code = 0;
    try {
        v.SetIsOpen(true);
    } catch (const EInOutError& e) {
        code = e.ErrorCode;
        EXPECT_STREQ(e.what(), "Viewer: too many open files");
    }
    // The descriptors and the limit are given back before the checks, so the second opening below
    // can succeed and later tests are not affected.
    for (int fd : fds)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(v.IsOpen());
    // The name outlives the failure, so the same viewer opens the file without being given it
    // again.
    v.SetIsOpen(true);
    EXPECT_TRUE(v.IsOpen());
}

TEST(FileViewer, NameIsKeptAsGiven)
{
    TFileViewerForm form;
    TTestFileViewer& v = form.V();
    const QString path = WriteFile("lower case.txt", "abc");
    v.SetFileName(path);
    EXPECT_EQ(v.GetFileName(), path);
    v.SetIsOpen(true);
    EXPECT_TRUE(v.IsOpen());
    EXPECT_EQ(v.Line(0), "abc");
}

TEST(FileViewer, CtrlEndFindsTheTextLineCount)
{
    TFileViewerForm form;
    TTestFileViewer& v = form.V();
    v.SetFileName(WriteFile("count.txt", Repeat("some text\r\n", 5000)));
    v.SetIsOpen(true);
    // MaxLongInt stands in for the count until the end of the text has been reached.
    EXPECT_EQ(v.GetLineCount(), MaxLongInt);
    EXPECT_EQ(v.CaretPos.Line, 0);
    QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
    // The file ends in CR LF and lines break at the CR, so the last LF is left over as a line of
    // its own: 5000 lines of text plus one.
    EXPECT_EQ(v.GetLineCount(), 5001);
    EXPECT_EQ(v.CaretPos.Line, 5000);
    EXPECT_TRUE(NoBusyCursor());
    QTest::keyClick(&v, Qt::Key_Up);
    EXPECT_EQ(v.CaretPos.Line, 4999);
    // The LF that follows the previous CR is not part of the returned text, nor is the CR that
    // ends this line.
    EXPECT_EQ(v.Line(4999), "some text");
}

TEST(FileViewer, PaintingPastTheEndLearnsTheCount)
{
    TFileViewerForm form;
    TTestFileViewer& v = form.V();
    v.SetFileName(WriteFile("short.txt", "one\rtwo\rthree"));
    v.SetIsOpen(true);
    EXPECT_EQ(v.GetLineCount(), MaxLongInt);
    // repaint() paints before it returns. The client has room for more than three rows, so
    // painting asks for lines past the end, and that fixes the count.
    v.ClientWidget()->repaint();
    EXPECT_EQ(v.GetLineCount(), 3);
    EXPECT_EQ(v.Line(2), "three");
}

TEST(FileViewer, LineCountsInBothModes)
{
    // Text lines break at CR. "ab CR cd CR" has 2 lines, because nothing follows the last break,
    // while a final LF after the CR makes a third. Hex lines hold 16 bytes, with a partial one
    // counted in full: 4096 bytes give 256 and 4097 give 257. An empty file still has one line in
    // both modes.
    const struct {
        const char* name;
        std::string bytes;
        TLineIndex text, hex;
    } rows[] = {
        {"empty", "", 1, 1},
        {"4096 bytes", std::string(4096, 'a'), 1, 256},
        {"4097 bytes", std::string(4097, 'a'), 1, 257},
        {"CR LF", "ab\r\ncd\r\n", 3, 1},
        {"CR", "ab\rcd\r", 2, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TFileViewerForm form;
        TTestFileViewer& v = form.V();
        v.SetFileName(WriteFile("counts.bin", row.bytes));
        v.SetIsOpen(true);
        // Clamping the largest line number makes the reader look for the end, so it returns the
        // last line's index and the count becomes known.
        EXPECT_EQ(v.ClampLine(MaxLongInt), row.text - 1);
        EXPECT_EQ(v.GetLineCount(), row.text);
        v.SetInHexMode(true);
        EXPECT_EQ(v.GetLineCount(), row.hex);
        // The text count found above must come back without another search for the end.
        v.SetInHexMode(false);
        EXPECT_EQ(v.GetLineCount(), row.text);
    }
}

TEST(FileViewer, InHexModeOnAClosedViewerLeavesCountZero)
{
    TFileViewerForm form;
    form.V().SetInHexMode(true);
    EXPECT_EQ(form.V().GetLineCount(), 0);
    form.V().SetInHexMode(false);
    EXPECT_EQ(form.V().GetLineCount(), 0);
}

TEST(FileViewer, PropertyChangesOnAnOpenViewer)
{
    TFileViewerForm form;
    TTestFileViewer& v = form.V();
    // 100 units of four bytes, 400 in all, with a CR at the very end: 100 text lines now and 25
    // hex lines later.
    const QString first = WriteFile("first.txt", Repeat("a,b\r", 100));
    v.SetFileName(first);
    v.SetIsOpen(true);
    QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v.GetLineCount(), 100);
    // A new break byte: read again from line 0, the known last line forgotten.
    v.SetTheByte(44);
    EXPECT_TRUE(v.IsOpen());
    EXPECT_EQ(v.CaretPos.Line, 0);
    EXPECT_EQ(v.CaretPos.Column, 0);
    EXPECT_EQ(v.GetLineCount(), MaxLongInt);
    EXPECT_EQ(v.Line(0), "a,");
    // With a comma as the break byte the comma stays in the line's text, and a CR is an ordinary
    // character.
    EXPECT_EQ(v.Line(1), "b\ra,");
    // Hex mode and back: the text count is remembered, nothing read again.
    QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
    // The first line is "a,", then come 99 lines of "b CR a,", and the closing "b CR" makes 101.
    EXPECT_EQ(v.GetLineCount(), 101);
    // The page reads so far; an equal number after both switches proves that neither one touched
    // the file.
    const auto reads = v.ViewedFile().Cache().ReadCount();
    v.SetInHexMode(true);
    EXPECT_EQ(v.GetLineCount(), 25);
    v.SetInHexMode(false);
    EXPECT_EQ(v.GetLineCount(), 101);
    EXPECT_EQ(v.ViewedFile().Cache().ReadCount(), reads);
    // Filtering changes the built hex line at once.
    v.SetInHexMode(true);
    v.SetTheByte(13);
    // The character column starts at 59. The filter shows the CR as a dot, and without the filter
    // the raw byte appears.
    EXPECT_EQ(v.Line(0).substr(59, 4), "a,b.");
    v.SetFilterChars(false);
    EXPECT_EQ(v.Line(0).substr(59, 4), "a,b\r");
    // A new name on an open viewer opens the new file at once.
    v.SetFileName(WriteFile("second.txt", "other"));
    EXPECT_TRUE(v.IsOpen());
    // The new file opens in hex mode, which outlasts the change of name, so its 5 bytes make one
    // line.
    EXPECT_EQ(v.GetLineCount(), 1);
    EXPECT_EQ(v.Line(0).substr(59, 5), "other");
    // Shrinking the cache to its minimum on an open viewer must not lose the file's contents.
    v.SetBufferPageCount(2);
    EXPECT_EQ(v.Line(0).substr(59, 5), "other");
    v.SetIsOpen(false);
    EXPECT_EQ(v.GetLineCount(), 0);
    // A closed viewer answers a line request with empty text and raises no error.
    EXPECT_EQ(v.Line(0), "");
}

TEST(FileViewer, HexSearchSelectsTheMatchInTheCharacterColumn)
{
    TFileViewerForm form;
    TTestFileViewer& v = form.V();
    std::string bytes(8192, '-');
    // The first match lies inside one hex line, at bytes 20 and 21. The second covers bytes 4094
    // to 4097 and so crosses the page edge at 4096.
    bytes.replace(20, 2, "aB");
    bytes.replace(4094, 4, "page");
    v.SetFileName(WriteFile("search.bin", bytes));
    v.SetInHexMode(true);
    v.SetIsOpen(true);
    TLineIndex l1, l2;
    TColIndex c1, c2;
    EXPECT_TRUE(v.SearchText("AB", 129));
    ASSERT_TRUE(v.GetSelection(l1, c1, l2, c2));
    EXPECT_EQ(l1, 1);
    EXPECT_EQ(c1, 59 + 4);
    EXPECT_EQ(l2, 1);
    EXPECT_EQ(c2, 60 + 5);
    EXPECT_EQ(v.CaretPos.Line, 1);
    EXPECT_EQ(v.CaretPos.Column, 65);
    // Across a page edge and two lines.
    EXPECT_TRUE(v.SearchText("PAGE", 129));
    ASSERT_TRUE(v.GetSelection(l1, c1, l2, c2));
    EXPECT_EQ(l1, 4094 / 16);
    EXPECT_EQ(c1, 59 + 4094 % 16);
    EXPECT_EQ(l2, 4097 / 16);
    EXPECT_EQ(c2, 60 + 4097 % 16);
    // Backward: the caret goes to the start.
    EXPECT_TRUE(v.SearchText("ab", 2 | 8));
    EXPECT_EQ(v.CaretPos.Line, 1);
    EXPECT_EQ(v.CaretPos.Column, 63);
    // No match leaves everything as it was.
    EXPECT_FALSE(v.SearchText("zz", 8));
    EXPECT_EQ(v.CaretPos.Column, 63);
    // An empty search text finds nothing and is not an error.
    EXPECT_FALSE(v.SearchText("", 8));
    EXPECT_TRUE(NoBusyCursor());
    // Text mode uses the base viewer's line search.
    v.SetInHexMode(false);
    EXPECT_TRUE(v.SearchText("ab", 8));
    EXPECT_EQ(v.CaretPos.Line, 0);
    EXPECT_EQ(v.CaretPos.Column, 22);
}

TEST(FileViewer, FileThatShrinksWhileOpen)
{
    TFileViewerForm form;
    TTestFileViewer& v = form.V();
    // Each unit is 16 bytes long, so the cut below leaves exactly 300 whole units and the five
    // bytes "01234".
    const QString path = WriteFile("shrinks.txt", Repeat("0123456789abcd\r\n", 2000));
    v.SetFileName(path);
    v.SetIsOpen(true);
    EXPECT_EQ(v.Line(0), "0123456789abcd");
    // Cuts the file behind the open viewer's back, after it has taken the old size of 32000 bytes.
    ASSERT_EQ(::truncate(path.toStdString().c_str(), 16 * 300 + 5), 0);
    QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
    // The shorter file is treated as the end of the text and raises no error: 300 whole lines and
    // the cut one.
    EXPECT_EQ(v.GetLineCount(), 301);
    EXPECT_EQ(v.CaretPos.Line, 300);
    EXPECT_EQ(v.Line(300), "01234");
    // A line past the new end is empty, not an exception.
    EXPECT_EQ(v.Line(301), "");
    EXPECT_TRUE(NoBusyCursor());
}

}  // namespace
