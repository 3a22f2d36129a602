#include "SpinEdit.h"

#include <QLineEdit>

#include <algorithm>

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setKeyboardTracking(true);
    setAccelerated(true);
    // The text is the truth here, as in the platform's control: every new text is a change.
    // The field reports what is typed (also texts that are no number yet), the spin box what
    // the program and the arrows set; one text is reported once.
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::TextMaybeChanged);
    connect(this, &QSpinBox::textChanged, this, &TSpinEdit::TextMaybeChanged);
    lastText_ = lineEdit()->text();
}

int TSpinEdit::Value() const
{
    bool ok = false;
    const int parsed = cleanText().trimmed().toInt(&ok);
    if (!ok)
        return minimum();
    return std::clamp(parsed, minimum(), maximum());
}

void TSpinEdit::SetValue(int value)
{
    value = std::clamp(value, minimum(), maximum());
    setValue(value);
    // The spin box may hold this value already while the field shows something half typed.
    if (lineEdit()->text() != textFromValue(value))
        lineEdit()->setText(textFromValue(value));
}

void TSpinEdit::TextMaybeChanged()
{
    const QString now = lineEdit()->text();
    if (now == lastText_)
        return;
    lastText_ = now;
    emit Change(this);
}
