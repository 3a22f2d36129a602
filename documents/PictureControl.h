#pragma once
// The picture control of the picture, decoded-image and capture pages (TImage): it shows a
// bitmap, a metafile or an icon, centred by default, and keeps the bytes a picture was loaded
// from, so that saving writes the file's own format unchanged.

#include "WmfReader.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

enum class TPictureFormat { None, Bitmap, Metafile, Icon };

class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    static constexpr std::int64_t MaxFileSize = std::int64_t{256} << 20;

public:  // properties
    bool Center() const { return center_; }
    void SetCenter(bool on);
    // Drawn stretched into the control's rectangle, so that all of a picture larger than the
    // control is seen; only the drawing changes, the picture keeps its own pixels.
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    TPictureFormat Format() const { return format_; }
    // The bytes of the loaded file; empty for a picture the program set or pasted.
    const QByteArray& OriginalBytes() const { return original_; }
    // The picture's own size in pixels (a metafile's at 96 pixels per inch).
    QSize PictureSize() const;
    bool IsEmpty() const { return format_ == TPictureFormat::None; }

public:  // loading
    // Picks the kind by the extension, as the platform's picture class does: .BMP a bitmap, .WMF
    // a metafile, .ICO an icon (any letter case). Failures leave the picture as it was; error
    // gets the class library's text ("Unknown picture file extension (.gif)", "Bitmap image is
    // not valid", "Metafile is not valid", "Icon image is not valid", or the file's open error).
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);
    bool LoadFromBytes(const QByteArray& bytes, TPictureFormat format, QString* error = nullptr);
    // A bitmap made by the program (a decoded image, a capture, a paste).
    void SetBitmap(const QImage& image);
    void Clear();

public:  // drawing
    // The picture as an image of its own size (a metafile drawn on white, scaled down into
    // DibMaxPixels when its own size holds more).
    QImage ToImage() const;
    // Draws the picture into target, scaled to fill it (used for printing).
    void DrawPicture(QPainter& painter, const QRectF& target) const;
    // Draws image stretched into rect of the control's bitmap; a control without a picture first
    // gets a white bitmap of its own size, as drawing on the platform's image canvas did.
    void CanvasStretchDraw(const QRect& rect, const QImage& image);

public:  // clipboard and saving
    // Puts the picture on the clipboard as an image (a metafile also with its own bytes as
    // "image/x-wmf"). False when there is no picture.
    bool CopyToClipboard();
    // Takes the clipboard's image in place of the picture; false (and no change) when the
    // clipboard holds none.
    bool PasteFromClipboard();
    // Writes the picture in its own format: the loaded bytes unchanged, or a program-made bitmap
    // as a BMP file. On failure error gets "Cannot create file "name". reason".
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;

    QSize sizeHint() const override;

signals:
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPictureFormat format_ = TPictureFormat::None;
    QByteArray original_;
    QImage bitmap_;      // bitmap and icon pictures
    TWmfFile metafile_;  // records point into original_, which is never written to
    bool center_ = true;
    bool stretch_ = false;
};
