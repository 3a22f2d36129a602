#pragma once
// Playback of a metafile read by WmfReader.h onto a QPainter. The logical window (the placeable
// bounds, or what SetWindowOrg and SetWindowExt say) is mapped onto the target rectangle; pens,
// brushes and fonts live in the metafile's object table; every record that the player does not
// know, or whose parameters are short, is passed over.

#include "WmfReader.h"

#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

// The picture's size on the screen (96 pixels per inch): from the placeable bounds, or else from
// the first window extent; an empty size when the file gives neither.
QSize WmfNaturalSize(const TWmfFile& file);

// Plays every record onto painter, the logical window filling target. The painter's state is
// the same afterwards.
void WmfPlay(const TWmfFile& file, QPainter& painter, const QRectF& target);

// The picture drawn into a transparent image of the given size.
QImage WmfRenderImage(const TWmfFile& file, QSize size);

// A decoded bitmap as a QImage (ARGB32).
QImage DibToQImage(const TDibImage& dib);
