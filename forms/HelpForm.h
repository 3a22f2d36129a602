#pragma once
// The embedded help window: the index of the topics compiled into the program and one topic at
// a time, with "Next" links, a "Previous" history of the Next steps, printing, copying, a font
// choice and a button that hands an outside help file to the desktop's opener (xdg-open). Its
// font and position are stored when it closes and read when it is shown.

#include "HelpTopics.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class QFileDialog;
class QFontDialog;
class QListWidget;

namespace Ui {
class THelpForm;
}

class THelpForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* parent = nullptr);
    ~THelpForm() override;

public:  // events
    void FormCreate();
    void FormShow();
    void FormClose();
    void ListBox1Click();
    void BitBtn1Click();   // "&Index"
    void BitBtn3Click();   // "&Previous"
    void BitBtn4Click();   // "&Next"
    void BitBtn5Click();   // "&Copy"
    void BitBtn6Click();   // "P&rint"
    void BitBtn9Click();   // "&Font"
    void BitBtn10Click();  // "Open &Help"
    void BitBtn2Click();   // "&Close"

    void ShowTopic(std::uint16_t topic);
    // Hands the file to the desktop's opener; a failure shows a message naming the file.
    void OpenHelpFile(const QString& name);

    void setVisible(bool visible) override;

public:  // navigation state, for tests
    std::uint16_t CurrentTopic() const { return currentTopic_; }
    std::uint16_t NextTopic() const { return nextTopic_; }
    const TTopicHistory& TopicHistory() const { return topicHistory_; }
    QFileDialog* OpenDialog1() const { return openDialog1_; }
    QFontDialog* FontDialog1() const { return fontDialog1_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyHelpFont(const QFont& font);
    void MoveFrame(QPoint frame);

    std::unique_ptr<Ui::THelpForm> ui;
    QListWidget* listBox2_ = nullptr;  // hidden: the index lines with their topic numbers
    QFileDialog* openDialog1_ = nullptr;
    QFontDialog* fontDialog1_ = nullptr;
    TTopicHistory topicHistory_;
    std::uint16_t currentTopic_ = 0;
    std::uint16_t nextTopic_ = 0;
    // The colour as the store holds it (a colour reference or a system colour number): the
    // font dialog offers no colour, so it is written back as it was read.
    std::int32_t helpFontColor_ = 0;
    bool keyInIndex_ = false;  // a key is down in the index
};
