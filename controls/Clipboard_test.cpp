/*
 * Checks the clipboard functions in both directions: what they put is read back with XclipRead,
 * and what a TXclipOwner offers is read with ClipboardText and ClipboardImage. The last test
 * checks that ownership decides whether a put counts.
 */
#include "Clipboard.h"

#include "PrintReadBack_test.h"

#include <QBuffer>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using namespace printtest;

TEST(Clipboard, TextGoesOutToAnotherProgramAndComesBackFromIt)
{
    ClipboardSetText(QStringLiteral("copied by the viewer"));
    EXPECT_EQ(XclipRead(QStringLiteral("UTF8_STRING")), QByteArray("copied by the viewer"));

    TXclipOwner owner("put by another program", QStringLiteral("UTF8_STRING"));
    EXPECT_EQ(ClipboardText(), QStringLiteral("put by another program"));
}

TEST(Clipboard, ImagesRoundTripAsPng)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 250));
    // One pixel off the centre in another colour makes a shifted or mirrored picture fail the
    // comparison.
    picture.setPixelColor(3, 4, QColor(250, 250, 0));
    ClipboardSetImage(picture);
    const QImage out = QImage::fromData(XclipRead(QStringLiteral("image/png")), "PNG");
    ASSERT_EQ(out.size(), picture.size());
    // QImage's equality also compares the pixel format, so the decoded picture is converted to
    // that of the original first.
    EXPECT_EQ(out.convertToFormat(QImage::Format_RGB32), picture);

    QImage other(7, 5, QImage::Format_RGB32);
    other.fill(QColor(0, 200, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    other.save(&buffer, "PNG");
    TXclipOwner owner(png, QStringLiteral("image/png"));
    EXPECT_EQ(ClipboardImage().convertToFormat(QImage::Format_RGB32), other);
}

TEST(Clipboard, APutCountsOnlyWhenTheProgramOwnsTheClipboard)
{
    ClipboardSetText(QStringLiteral("ours"));
    EXPECT_NO_THROW(CheckClipboardPut());
    // The other owner takes the clipboard over, so the check that passed just before must now
    // throw.
    TXclipOwner owner("theirs", QStringLiteral("UTF8_STRING"));
    EXPECT_THROW(CheckClipboardPut(), EClipboardError);
}

}  // namespace
