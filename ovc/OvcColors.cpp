/*
 * Stores a control's background and text colour and calls OnColorChange once per effective change,
 * after the new values are in place; setting equal values stays silent.
 */
#include "OvcColors.h"

void TOvcColors::SetBackColor(TColor value)
{
    if (value == backColor_)
        return;
    backColor_ = value;
    Changed();
}

void TOvcColors::SetTextColor(TColor value)
{
    if (value == textColor_)
        return;
    textColor_ = value;
    Changed();
}

void TOvcColors::Assign(const TOvcColors& other)
{
    if (other.backColor_ == backColor_ && other.textColor_ == textColor_)
        return;
    backColor_ = other.backColor_;
    textColor_ = other.textColor_;
    Changed();
}

void TOvcColors::Changed()
{
    if (OnColorChange)
        OnColorChange();
}
