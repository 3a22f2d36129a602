#pragma once
// The display side of the image loader: a packed bitmap made into an image the screen can show,
// and the JPEG warning box. The only part of image_decoding/ that uses Qt.

#include "ImageLoader.h"

#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <span>
#include <string>

// Decodes a packed bitmap (1, 4, 8, 16, 24 or 32 bits; run-length 4 and 8 bits expanded;
// bottom-up or top-down rows) into an image. The block is untrusted: a header, table, run or
// size it cannot honour gives a null image.
QImage DibToImage(std::span<const std::uint8_t> block);

// The block as a pixmap for the screen; null for none, for a block DibToImage refuses, or when
// there is no screen.
QPixmap DibToBitmap(TPackedDib dib);

// The JPEG warning box: the library's text under "Kovalith.dll - JPEG-Warnung", OK and Cancel,
// the stop icon; true for OK. Linking this file installs it as the loader's warning hook.
bool ShowJpegWarningBox(const std::string& text, const std::string& caption);
void InstallJpegWarningBox();
