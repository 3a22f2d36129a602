#pragma once
// A spin edit with the platform's event rule: its Change event follows every change of its
// text, whether the user types or clicks the arrows or the program sets Value. Typing "100"
// therefore reports 1, 10 and 100 as they appear.

#include <QSpinBox>

class TSpinEdit : public QSpinBox {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return minimum(); }
    int MaxValue() const { return maximum(); }
    void SetMinValue(int value) { setMinimum(value); }
    void SetMaxValue(int value) { setMaximum(value); }
    // The value the text holds, clamped to the range; the minimum while the text is no number
    // (an empty field while the user types).
    int Value() const;
    // Clamps to the range and shows the value; a different text fires Change.
    void SetValue(int value);
    int Increment() const { return singleStep(); }
    void SetIncrement(int value) { setSingleStep(value); }

signals:
    void Change(TSpinEdit* sender);

private:
    void TextMaybeChanged();
    QString lastText_;
};
