// Loading RTF into the rich edit: a file of many megabytes opens, read and built a piece at a
// time with the event loop run between pieces, and a load given up meanwhile ends safely.
#include "RichEdit.h"
#include "RtfReader.h"
#include "RtfTextDocument.h"
#include "ViewFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <functional>

namespace {

// About `bytes` of RTF in short formatted paragraphs, as a converter writes them: few lines for
// its size, so that all of it fits the layout.
QByteArray LargeRtf(qsizetype bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1 Liberation Mono;}}"
                     "{\\colortbl;\\red200\\green0\\blue0;}\n";
    for (int i = 0; rtf.size() < bytes; ++i)
        rtf += "{\\pard\\plain\\sa120\\f0\\fs24 {\\b\\cf1 item " + QByteArray::number(i) +
               "}\\~\\u8212?{\\f1\\fs20 code}\\line {\\i caf\\'e9} \\par}\n";
    return rtf + "}";
}

// Events the load let through while it ran: a timer that fires every time the event loop runs.
class TPumpCounter {
public:
    TPumpCounter()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++count_; });
        timer_.start(0);
    }
    int Count() const { return count_; }

private:
    QTimer timer_;
    int count_ = 0;
};

TEST(TRichEditRtf, AnRtfOfManyMegabytesOpensBuiltInPieces)
{
    const QByteArray rtf = LargeRtf(qsizetype{5} << 20);
    const QString path = ViewsTempFile("large.rtf", rtf);
    QTextDocument whole;
    {
        TRtfDocument doc;
        ReadRtf({reinterpret_cast<const std::uint8_t*>(rtf.constData()), static_cast<std::size_t>(rtf.size())}, doc);
        BuildRtfTextDocument(doc, whole);
    }
    TRichEdit edit;
    edit.resize(600, 400);
    edit.show();
    const TPumpCounter pumps;
    QString error;
    ASSERT_TRUE(edit.LoadFromFile(path, &error)) << error.toStdString();
    // Five MiB are read a MiB at a time, and their text built in many more pieces.
    EXPECT_GT(pumps.Count(), 10);
    EXPECT_EQ(edit.FileName(), path);
    const QTextDocument& shown = *edit.document();
    ASSERT_EQ(shown.blockCount(), whole.blockCount());
    EXPECT_EQ(shown.toPlainText(), whole.toPlainText());
    EXPECT_TRUE(shown.toPlainText().endsWith(QStringLiteral("caf\u00e9 ")));
    // The formats as the document built at once has them, every so many paragraphs.
    for (QTextBlock a = shown.begin(), b = whole.begin(); a.isValid(); a = a.next(), b = b.next()) {
        if (a.blockNumber() % 997 != 0)
            continue;
        SCOPED_TRACE(a.blockNumber());
        EXPECT_EQ(a.blockFormat(), b.blockFormat());
        auto fa = a.begin(), fb = b.begin();
        for (; !fa.atEnd() && !fb.atEnd(); ++fa, ++fb) {
            EXPECT_EQ(fa.fragment().text(), fb.fragment().text());
            EXPECT_EQ(fa.fragment().charFormat(), fb.fragment().charFormat());
        }
        EXPECT_TRUE(fa.atEnd() && fb.atEnd());
    }
}

TEST(TRichEditRtf, ARtfLoadGivesUpWhenTheControlGoesAwayMeanwhile)
{
    const QByteArray rtf = LargeRtf(qsizetype{3} << 20);
    const QString path = ViewsTempFile("large_gone.rtf", rtf);
    struct Case {
        const char* name;
        std::function<void(QPointer<TRichEdit>)> meanwhile;
        bool deleted;
        bool pending;  // the file is read again when the control is next shown
    };
    const Case cases[] = {
        {"deleted", [](QPointer<TRichEdit> edit) { delete edit.data(); }, true, false},
        {"hidden", [](QPointer<TRichEdit> edit) { edit->hide(); }, false, true},
        {"second_load", [](QPointer<TRichEdit> edit) { edit->LoadFromBytes("{\\rtf1 second}"); }, false, false},
        // A load as long, which shows its own first screen meanwhile.
        {"second_long_load",
         [](QPointer<TRichEdit> edit) {
             edit->LoadFromBytes("{\\rtf1 second\\par " + LargeRtf(qsizetype{2} << 20).mid(6));
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The control in a window of its own, showing an earlier text.
        QWidget frame;
        frame.show();
        QPointer<TRichEdit> edit = new TRichEdit(&frame);
        edit->show();
        edit->LoadFromBytes("before");
        // Later than the load's first pump: the control goes away in the middle of the text.
        int pumps = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++pumps == 3)
                c.meanwhile(edit);
        });
        timer.start(0);
        QString error = "unset";
        EXPECT_FALSE(edit->LoadFromFile(path, &error));
        EXPECT_EQ(error, "unset");
        EXPECT_GE(pumps, 3);
        if (c.deleted) {
            EXPECT_TRUE(edit.isNull());
            continue;
        }
        ASSERT_FALSE(edit.isNull());
        EXPECT_EQ(edit->HasPendingFile(), c.pending);
        if (c.pending)
            EXPECT_EQ(edit->toPlainText(), "before");
        else
            EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("second")))
                << edit->toPlainText().left(20).toStdString();
        EXPECT_FALSE(edit->isReadOnly());
    }
}

TEST(TRichEditRtf, TheFirstScreenShowsWhileTheRestIsBuilt)
{
    const QByteArray rtf = LargeRtf(qsizetype{3} << 20);
    const QString path = ViewsTempFile("large_first.rtf", rtf);
    QWidget frame;
    frame.show();
    auto* edit = new TRichEdit(&frame);
    edit->show();
    edit->LoadFromBytes("before");
    // What the view shows at the load's second pump; the user puts the caret in it.
    int pumps = 0;
    QString shown;
    bool readOnly = false;
    int scrolled = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++pumps != 2)
            return;
        shown = edit->toPlainText();
        readOnly = edit->isReadOnly();
        edit->SetSelStart(12);
        edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum() / 2);
        scrolled = edit->verticalScrollBar()->value();
    });
    timer.start(0);
    ASSERT_TRUE(edit->LoadFromFile(path));
    ASSERT_GT(pumps, 2);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("item 0 \u2014code\ncaf\u00e9 \nitem 1")))
        << shown.left(40).toStdString();
    EXPECT_LT(shown.size(), edit->toPlainText().size());
    EXPECT_TRUE(edit->toPlainText().startsWith(shown));
    EXPECT_TRUE(readOnly);
    // The whole text in its place, where the user was, editable again.
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->SelStart(), 12);
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(edit->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(edit->LineFromChar(edit->LineIndex(5)), 5);
}

}  // namespace
