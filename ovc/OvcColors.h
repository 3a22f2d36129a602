#pragma once
// Colours as the controls keep them: either a fixed colour or a role of the desktop's palette
// (the "system colours"), which follows the theme and is resolved only when painting.

#include <QColor>
#include <QPalette>

#include <functional>

class TColor {
public:
    TColor() = default;
    TColor(const QColor& rgb) : rgb_(rgb) {}  // NOLINT: a fixed colour converts implicitly
    static TColor System(QPalette::ColorRole role)
    {
        TColor c;
        c.system_ = true;
        c.role_ = role;
        return c;
    }
    bool IsSystem() const { return system_; }
    QPalette::ColorRole Role() const { return role_; }
    QColor Resolve(const QPalette& palette) const { return system_ ? palette.color(role_) : rgb_; }
    friend bool operator==(const TColor& a, const TColor& b)
    {
        return a.system_ == b.system_ && (a.system_ ? a.role_ == b.role_ : a.rgb_ == b.rgb_);
    }

private:
    QColor rgb_;
    bool system_ = false;
    QPalette::ColorRole role_ = QPalette::Base;
};

// The system colours the controls use by default.
inline TColor clWindow()
{
    return TColor::System(QPalette::Base);
}
inline TColor clWindowText()
{
    return TColor::System(QPalette::Text);
}
inline TColor clHighlight()
{
    return TColor::System(QPalette::Highlight);
}
inline TColor clHighlightText()
{
    return TColor::System(QPalette::HighlightedText);
}

// A pair of background and text colour with a notice after every change.
class TOvcColors {
public:
    TOvcColors(TColor backColor, TColor textColor) : backColor_(backColor), textColor_(textColor) {}

    TColor BackColor() const { return backColor_; }
    TColor TextColor() const { return textColor_; }
    void SetBackColor(TColor value);
    void SetTextColor(TColor value);
    // Takes both colours of another pair (one notice).
    void Assign(const TOvcColors& other);

    std::function<void()> OnColorChange;

private:
    void Changed();
    TColor backColor_;
    TColor textColor_;
};
