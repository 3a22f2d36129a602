#pragma once
// An editable combo box with the platform's event rule: Change follows what the user does
// (typing in the field, picking an item), never a text or item the program sets. Typed texts
// are not added to the list.

#include <QComboBox>

class TComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TComboBox(QWidget* parent = nullptr);

    QString Text() const { return currentText(); }
    // Shows text in the field (selecting the item that equals it, if any); fires no Change.
    void SetText(const QString& text);

signals:
    void Change(TComboBox* sender);
};
