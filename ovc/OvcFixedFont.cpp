#include "OvcFixedFont.h"

#include <QFontDatabase>

TOvcFixedFont::TOvcFixedFont() : font_(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    // The controls lay text out in whole character cells; ask for a font that keeps them.
    font_.setFixedPitch(true);
    font_.setStyleHint(QFont::TypeWriter);
}

void TOvcFixedFont::SetFont(const QFont& font)
{
    if (font == font_)
        return;
    font_ = font;
    if (OnChange)
        OnChange();
}
