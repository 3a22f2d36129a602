/*
 * Separates the user's changes from the program's: Change hangs on textEdited and activated, which
 * Qt does not emit for texts set in code.
 */
#include "ComboBox.h"

#include <QLineEdit>
#include <QSignalBlocker>

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    // Must come first: lineEdit() is null until the box is editable.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { emit Change(this); });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { emit Change(this); });
}

void TComboBox::SetText(const QString& text)
{
    const QSignalBlocker block(this);
    const int index = findText(text, Qt::MatchExactly);
    if (index >= 0)
        setCurrentIndex(index);
    setEditText(text);
}
