#pragma once
// What the print and clipboard tests share: running the read-back tools (poppler's pdftotext,
// pdfimages, pdfinfo, pdftoppm, and xclip) while the test's own event loop keeps serving the
// clipboard that xclip asks for.

#include <QByteArray>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace printtest {

// Runs a tool to its end with the event loop running, so that the program can answer the
// tool's clipboard requests meanwhile; its standard output.
inline QByteArray RunTool(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer guard;  // a tool that hangs fails the test instead of stopping the run
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    guard.start(60000);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    EXPECT_EQ(process.state(), QProcess::NotRunning) << program.toStdString();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput();
}

// The text of a PDF, long lines whole (no cut at the page's edge), in reading order.
inline QString PdfText(const QString& pdf, bool layout = true)
{
    QStringList arguments{QStringLiteral("-x"), QStringLiteral("0"),     QStringLiteral("-y"), QStringLiteral("0"),
                          QStringLiteral("-W"), QStringLiteral("20000"), QStringLiteral("-H"), QStringLiteral("20000")};
    if (layout)
        arguments << QStringLiteral("-layout");
    arguments << pdf << QStringLiteral("-");
    return QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), arguments));
}

// The PDF's text lines, pages separated by form feeds dropped and trailing blanks cut; the
// ligatures of proportional fonts (U+FB01 for "fi") read as their letters.
inline QStringList PdfLines(const QString& pdf)
{
    QStringList lines;
    for (QString line : PdfText(pdf).normalized(QString::NormalizationForm_KC).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\f'));
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

inline int PdfPages(const QString& pdf)
{
    const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The images the PDF holds (pdfimages), each as its own picture.
inline QList<QImage> PdfImages(const QString& pdf)
{
    QTemporaryDir dir;
    RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("image"))});
    QList<QImage> images;
    for (int index = 0;; ++index) {
        const QImage image(dir.filePath(QStringLiteral("image-%1.png").arg(index, 3, 10, QLatin1Char('0'))));
        if (image.isNull())
            break;
        images << image;
    }
    return images;
}

// The first page rendered at dpi, and the box of its pixels that are not white.
inline QRect PdfInkBox(const QString& pdf, int dpi, QSize* pageSize = nullptr)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-singlefile"),
                                         QStringLiteral("-png"), pdf, base});
    const QImage page = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    if (pageSize)
        *pageSize = page.size();
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The clipboard's content of one type as another program reads it.
inline QByteArray XclipRead(const QString& type)
{
    return RunTool(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                             QStringLiteral("clipboard"), QStringLiteral("-t"), type});
}

// Another program owns the clipboard with data of one type while this lives.
class TXclipOwner {
public:
    TXclipOwner(const QByteArray& data, const QString& type)
    {
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &loop, &QEventLoop::quit);
        process_.start(QStringLiteral("xclip"),
                       {QStringLiteral("-quiet"), QStringLiteral("-i"), QStringLiteral("-selection"),
                        QStringLiteral("clipboard"), QStringLiteral("-t"), type});
        process_.write(data);
        process_.closeWriteChannel();
        guard.start(30000);
        // Owned once the program hears of the new owner.
        while (QGuiApplication::clipboard()->ownsClipboard() && guard.isActive())
            loop.exec();
        EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    }
    ~TXclipOwner()
    {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

}  // namespace printtest
