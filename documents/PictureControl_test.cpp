/*
 * Checks the picture control through its public calls: pictures are loaded from fixtures,
 * temporary files or bytes built here, then compared by rendered pixels, by size and format, or by
 * the bytes saved. The fixtures have known colours at known places, so a wrong offset or scale
 * shows as a wrong pixel. The clipboard test uses the application's shared clipboard, so its
 * copies and pastes depend on their order.
 */
#include "DibDecoder.h"
#include "PictureControl.h"
#include "ViewFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>

namespace {

// Renders the control at the given size without showing it. RGB32 gives opaque pixels that compare
// directly with qRgb values. The control keeps the new size afterwards.
QImage Grab(TImage& image, QSize size)
{
    image.resize(size);
    return image.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(TImage, ShowsMetafileCentred)
{
    TImage image;
    image.setObjectName("Image1");
    QString error;
    ASSERT_TRUE(image.LoadFromFile(ViewsFixture("shapes.wmf"), &error)) << error.toStdString();
    EXPECT_EQ(image.Format(), TPictureFormat::Metafile);
    EXPECT_EQ(image.PictureSize(), QSize(200, 100));
    EXPECT_EQ(image.OriginalBytes(), ViewsFileBytes(ViewsFixture("shapes.wmf")));
    const QImage shot = Grab(image, QSize(300, 200));
    // The picture lies at (50, 50): its red square at 60..140, its ellipse centred at (200, 100).
    EXPECT_EQ(shot.pixel(100, 100), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(200, 100), qRgb(0, 0, 255));
    // Both points lie inside the picture but outside the square, whose edges are at 60 and 140; a
    // picture drawn too large or shifted would turn them red.
    EXPECT_NE(shot.pixel(55, 55), qRgb(255, 0, 0));
    EXPECT_NE(shot.pixel(145, 100), qRgb(255, 0, 0));
}

TEST(TImage, ShowsBitmapAndKeepsItsBytes)
{
    TImage image;
    ASSERT_TRUE(image.LoadFromFile(ViewsFixture("halves.bmp")));
    EXPECT_EQ(image.Format(), TPictureFormat::Bitmap);
    EXPECT_EQ(image.PictureSize(), QSize(8, 4));
    // The 8 by 4 picture is centred at ((18 - 8) / 2, (14 - 4) / 2) = (5, 5). Point (6, 6) is
    // therefore its pixel (1, 1) in the left half, and (11, 6) its pixel (6, 1) in the right half.
    const QImage shot = Grab(image, QSize(18, 14));
    EXPECT_EQ(shot.pixel(6, 6), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(11, 6), qRgb(0, 0, 255));
    image.SetCenter(false);
    // Without centring the picture starts at (0, 0), so (1, 1), background before, is now red.
    const QImage topLeft = Grab(image, QSize(18, 14));
    EXPECT_EQ(topLeft.pixel(1, 1), qRgb(255, 0, 0));

    const QString saved = ViewsTempPath("saved_copy.bmp");
    ASSERT_TRUE(image.SaveToFile(saved));
    EXPECT_EQ(ViewsFileBytes(saved), ViewsFileBytes(ViewsFixture("halves.bmp")));
}

TEST(TImage, StretchShowsAllOfALargerPictureAndKeepsItsPixels)
{
    // A grey picture three times the control's size with a square of its own colour in each
    // corner.
    QImage picture(300, 240, QImage::Format_RGB32);
    picture.fill(qRgb(128, 128, 128));
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The squares are 30 pixels a side. Shrunk to a third they cover 10, so the points
            // probed 2 pixels from the edges stay clear of the grey that smoothing mixes in at
            // their borders.
            const bool left = x < 30, right = x >= 270, top = y < 30, bottom = y >= 210;
            if ((left || right) && (top || bottom))
                picture.setPixel(x, y, colours[(right ? 1 : 0) + (bottom ? 2 : 0)]);
        }
    TImage image;
    image.SetBitmap(picture);
    image.SetStretch(true);
    EXPECT_TRUE(image.Stretch());
    const QImage shot = Grab(image, QSize(100, 80));
    // The order follows the index used above, right adding 1 and bottom adding 2: top left, top
    // right, bottom left, bottom right.
    const std::pair<QPoint, QRgb> corners[] = {
        {{2, 2}, colours[0]}, {{97, 2}, colours[1]}, {{2, 77}, colours[2]}, {{97, 77}, colours[3]}};
    for (const auto& [at, colour] : corners) {
        // Packs the point into one number for the failure message: (97, 77) reads 97077.
        SCOPED_TRACE(at.x() * 1000 + at.y());
        EXPECT_EQ(shot.pixel(at), colour);
    }
    // Only the drawing is stretched: the picture is the one set.
    EXPECT_EQ(image.PictureSize(), QSize(300, 240));
    EXPECT_EQ(image.ToImage(), picture);
}

TEST(TImage, IconShowsItsDesktopSize)
{
    TImage image;
    ASSERT_TRUE(image.LoadFromFile(ViewsFixture("icon_two_sizes.ico")));
    EXPECT_EQ(image.Format(), TPictureFormat::Icon);
    // An image of exactly 32 by 32 wins over the file's other size, wherever it stands in the
    // file.
    EXPECT_EQ(image.PictureSize(), QSize(32, 32));
    EXPECT_EQ(image.ToImage().pixel(16, 16), qRgb(0, 0, 255));
    const QString saved = ViewsTempPath("saved_copy.ico");
    ASSERT_TRUE(image.SaveToFile(saved));
    // Just one of the images is held decoded, so equal files show that saving writes the loaded
    // bytes and not an encoding of the shown image.
    EXPECT_EQ(ViewsFileBytes(saved), ViewsFileBytes(ViewsFixture("icon_two_sizes.ico")));
}

TEST(TImage, MetafileSavesItsOwnBytes)
{
    TImage image;
    ASSERT_TRUE(image.LoadFromFile(ViewsFixture("lines_text.wmf")));
    const QString saved = ViewsTempPath("saved_copy.wmf");
    ASSERT_TRUE(image.SaveToFile(saved));
    EXPECT_EQ(ViewsFileBytes(saved), ViewsFileBytes(ViewsFixture("lines_text.wmf")));
}

TEST(TImage, LoadFailuresKeepThePicture)
{
    const QString badBmp = ViewsTempPath("not_a_bitmap.bmp");
    {
        QFile f(badBmp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Starts with the right two letters, so the refusal has to come from what follows them.
        // The block closes the file, which puts the bytes on disk before the load.
        f.write("BM this is no bitmap");
    }
    const QString badIco = ViewsTempPath("not_an_icon.ICO");
    {
        QFile f(badIco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A header announcing one icon, followed by four bytes where a whole directory entry
        // should be. The length comes from sizeof, less the terminating zero, because the zeros
        // inside would end a string early. The upper-case extension also checks that letter case
        // is ignored.
        const char icon[] = "\0\0\1\0\1\0junk";
        f.write(icon, sizeof icon - 1);
    }
    // A folder with a picture's extension passes the extension check and fails when it is read as
    // a file.
    const QString dir = ViewsTempPath("folder.bmp");
    QDir().mkpath(dir);
    struct Case {
        QString file;
        QString message;
    };
    // The cases fail at different stages: the extension, the decoder of each kind, then reading
    // the file.
    const Case cases[] = {
        {ViewsFixture("pandoc_styled.rtf"), "Unknown picture file extension (.rtf)"},
        {badBmp, "Bitmap image is not valid"},
        {badIco, "Icon image is not valid"},
        {ViewsFixture("bad_header.wmf"), "Metafile is not valid"},
        {ViewsTempPath("missing.bmp"),
         "Cannot open file \"" + ViewsTempPath("missing.bmp") + "\". The system cannot find the file specified."},
        {dir, "Cannot open file \"" + dir + "\". Access is denied."},
    };
    // One control goes through all the cases, so a failure that disturbed the 8 by 4 bitmap would
    // show in its own case and in those after it.
    TImage image;
    ASSERT_TRUE(image.LoadFromFile(ViewsFixture("halves.bmp")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString error;
        EXPECT_FALSE(image.LoadFromFile(c.file, &error));
        EXPECT_EQ(error.toStdString(), c.message.toStdString());
        EXPECT_EQ(image.Format(), TPictureFormat::Bitmap);
        EXPECT_EQ(image.PictureSize(), QSize(8, 4));
    }
}

TEST(TImage, TruncatedMetafileShowsWhatItHas)
{
    TImage image;
    // A cut record is not a bad header, so the load succeeds with the records read before the cut.
    EXPECT_TRUE(image.LoadFromFile(ViewsFixture("truncated_record.wmf")));
    EXPECT_EQ(image.Format(), TPictureFormat::Metafile);
}

TEST(TImage, ProgramBitmapSavesAsBmp)
{
    QImage red(5, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    TImage image;
    QSignalSpy changed(&image, &TImage::PictureChanged);
    image.SetBitmap(red);
    EXPECT_EQ(changed.count(), 1);
    // Having no original bytes is what sends SaveToFile to the BMP encoder.
    EXPECT_TRUE(image.OriginalBytes().isEmpty());
    const QString saved = ViewsTempPath("program.bmp");
    ASSERT_TRUE(image.SaveToFile(saved));
    EXPECT_TRUE(ViewsFileBytes(saved).startsWith("BM"));
    QImage back(saved, "BMP");
    ASSERT_EQ(back.size(), QSize(5, 3));
    EXPECT_EQ(back.pixel(2, 1), qRgb(255, 0, 0));
    QString error;
    // The folder does not exist, so opening fails. Just the start of the message is compared, as
    // its end is the reason Qt reports.
    EXPECT_FALSE(image.SaveToFile(ViewsTempPath("no_such_dir/x.bmp"), &error));
    EXPECT_TRUE(error.startsWith("Cannot create file \"")) << error.toStdString();
}

TEST(TImage, ClipboardRoundTrip)
{
    TImage source;
    ASSERT_TRUE(source.LoadFromFile(ViewsFixture("halves.bmp")));
    ASSERT_TRUE(source.CopyToClipboard());
    TImage target;
    // The new control is empty, so the right side of && runs and pastes; the expectation holds
    // only if that paste succeeds.
    EXPECT_FALSE(target.IsEmpty() && !target.PasteFromClipboard());
    EXPECT_EQ(target.Format(), TPictureFormat::Bitmap);
    EXPECT_EQ(target.ToImage().convertToFormat(QImage::Format_RGB32).pixel(6, 1), qRgb(0, 0, 255));

    TImage meta;
    ASSERT_TRUE(meta.LoadFromFile(ViewsFixture("shapes.wmf")));
    ASSERT_TRUE(meta.CopyToClipboard());
    // The clipboard now holds both an image and the metafile's bytes. The paste below has to
    // choose the bytes, or the format would be Bitmap.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("image/x-wmf"), ViewsFileBytes(ViewsFixture("shapes.wmf")));
    TImage pasted;
    ASSERT_TRUE(pasted.PasteFromClipboard());
    EXPECT_EQ(pasted.Format(), TPictureFormat::Metafile);
    EXPECT_EQ(pasted.PictureSize(), QSize(200, 100));

    // Text replaces the picture on the clipboard, so the paste finds neither form and must leave
    // the earlier metafile in place.
    QApplication::clipboard()->setText("no picture");
    EXPECT_FALSE(pasted.PasteFromClipboard());
    EXPECT_EQ(pasted.Format(), TPictureFormat::Metafile);
    TImage empty;
    EXPECT_FALSE(empty.CopyToClipboard());
}

TEST(TImage, CanvasStretchDrawOnEmptyControl)
{
    TImage image;
    image.resize(40, 20);
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The control has no picture, so a white 40 by 20 bitmap is made first. The rectangle covers x
    // 0 to 38 and y 0 to 18, one pixel short of it on the right and at the bottom; (20, 10) is
    // well inside.
    image.CanvasStretchDraw(QRect(0, 0, 39, 19), blue);
    EXPECT_EQ(image.Format(), TPictureFormat::Bitmap);
    EXPECT_EQ(image.PictureSize(), QSize(40, 20));
    EXPECT_EQ(image.ToImage().pixel(20, 10), qRgb(0, 0, 255));
}

// A metafile of a few bytes whose window is 16384 x 16384 units, its left half red.
QByteArray HugeWindowMetafile()
{
    QByteArray b;
    // Metafile numbers are little-endian: the low byte goes first, and in u32 below the low word.
    const auto u16 = [&b](int v) {
        b.append(static_cast<char>(v & 0xFF));
        b.append(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(static_cast<int>(v & 0xFFFF));
        u16(static_cast<int>(v >> 16));
    };
    // The header: 9 words long, 35 words in the whole file, one object slot, the largest record 7
    // words. Sizes count 16-bit words, and 9 + 5 + 7 + 4 + 7 + 3 = 35, so a record added or
    // resized here needs the total changed too.
    u16(1), u16(9), u16(0x0300), u32(35), u16(1), u32(7), u16(0);
    // A record is its size, its function number, then its parameters in reverse order: height
    // before width here, and bottom, right, top, left in the rectangle below.
    u32(5), u16(0x020C), u16(16384), u16(16384);                 // SetWindowExt
    u32(7), u16(0x02FC), u16(0), u32(0x000000FF), u16(0);        // CreateBrushIndirect, solid red
    // Selects slot 0, which the brush took as the first object created.
    u32(4), u16(0x012D), u16(0);                                 // SelectObject
    u32(7), u16(0x041B), u16(16384), u16(8192), u16(0), u16(0);  // Rectangle, the left half
    u32(3), u16(0);                                              // end
    return b;
}

// The picture keeps its own size, but its canvas is bounded like a decoded image: drawn scaled
// down into at most DibMaxPixels, the whole picture still in it.
TEST(TImage, AHugeMetafileIsDrawnScaledIntoABoundedCanvas)
{
    TImage image;
    ASSERT_TRUE(image.LoadFromBytes(HugeWindowMetafile(), TPictureFormat::Metafile));
    EXPECT_EQ(image.PictureSize(), QSize(16384, 16384));
    const QImage canvas = image.ToImage();
    ASSERT_FALSE(canvas.isNull());
    // Multiplied in 64 bits, as the cap is. The window itself has 268,435,456 pixels.
    EXPECT_LE(std::int64_t{canvas.width()} * canvas.height(), DibMaxPixels);
    EXPECT_EQ(canvas.width(), canvas.height());
    // A lower bound as well: the canvas must use at least 99 percent of the cap, so shrinking
    // further than needed fails too.
    EXPECT_GE(std::int64_t{canvas.width()} * canvas.height(), DibMaxPixels * 99 / 100);
    // A quarter of the way across lies in the red half, three quarters across on the white fill.
    // Finding both shows that the whole window was scaled in, not cropped.
    EXPECT_EQ(canvas.pixel(canvas.width() / 4, canvas.height() / 2), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(canvas.width() * 3 / 4, canvas.height() / 2), qRgb(255, 255, 255));

    // A picture within the bound keeps its canvas at its own size.
    TImage shapes;
    ASSERT_TRUE(shapes.LoadFromFile(ViewsFixture("shapes.wmf")));
    EXPECT_EQ(shapes.ToImage().size(), QSize(200, 100));
}

}  // namespace
