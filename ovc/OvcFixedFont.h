#pragma once
// The fixed-pitch font a control shows its text in, with a notice after every change.

#include <QFont>

#include <functional>

class TOvcFixedFont {
public:
    // The desktop's fixed-pitch font.
    TOvcFixedFont();

    const QFont& Font() const { return font_; }
    void SetFont(const QFont& font);
    // Takes the other object's font; the notice goes to this object's listener.
    void Assign(const TOvcFixedFont& other) { SetFont(other.font_); }

    std::function<void()> OnChange;

private:
    QFont font_;
};
