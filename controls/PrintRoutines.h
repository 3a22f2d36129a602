#pragma once
// The shared print routines of lists and bitmaps. They print through Printer(), the device the
// printer setup chose. A job that cannot be begun or ended counts as an input/output error.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

class TExtlistView;
class TStatusBar;

// The text of a failed list, picture or text print.
inline const QString kPrintErrorText = QStringLiteral("Error Printing text.");

// The message box a failed print shows: "Error Printing text.", error icon, OK.
void ShowPrintError();

// Prints the list as text lines: a title line with the date and time and a blank line (when
// title is not empty), then one line per row. While it prints, panel panelIndex of panels (when
// given) says so; the panel is emptied afterwards. An input/output error shows
// "Error Printing text."; false then.
bool PrintListView(const QString& title, const TExtlistView& list, TStatusBar* panels, std::uint16_t panelIndex);

// Where PrintBitmapScaled puts a bitmap of size on a page of page: doubled while it stays under
// half the page both ways, centred (negative offsets when it is larger than the page).
QRect ScaledPictureRect(QSize bitmap, QSize page);

// Draws bitmap on the running job's page at ScaledPictureRect; raises EInOutError when no job runs.
void PrintBitmapScaled(const QImage& bitmap);

// Prints the clipboard's picture on one page as one job. Raises EInOutError when the job cannot
// be begun or ended; a clipboard without a picture prints nothing and gives false.
bool PrintClipboardPicture();
