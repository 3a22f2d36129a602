#pragma once
// The display side of the image loader: a packed bitmap made into an image the screen can show.
// The only part of image_decoding/ that uses Qt (Gui, no widgets).

#include "ImageLoader.h"

#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <span>

// Decodes a packed bitmap (1, 4, 8, 16, 24 or 32 bits; run-length 4 and 8 bits expanded;
// bottom-up or top-down rows) into an image. The block is untrusted: a header, table, run or
// size it cannot honour gives a null image.
QImage DibToImage(std::span<const std::uint8_t> block);

// The block as a pixmap for the screen; null for none, for a block DibToImage refuses, or when
// there is no screen.
QPixmap DibToBitmap(TPackedDib dib);
