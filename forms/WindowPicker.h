#pragma once
// The window pick's holder of the grabs: a tiny window off the screen and outside the window
// manager's control that takes the pointer and keyboard grabs, so that the next press anywhere
// on the screen reaches the program while its main window is hidden. The pick ends at that
// press, at Escape, or when the grabs are lost (the window taken off the screen by anyone).

#include <QPoint>
#include <QWidget>

class TWindowPicker : public QWidget {
    Q_OBJECT
public:
    explicit TWindowPicker(QWidget* parent = nullptr);
    ~TWindowPicker() override;

    // Shows the window and takes the grabs with the cross cursor; false (and nothing held) when
    // they are refused.
    bool Start();
    // Gives the grabs back and hides the window; no signal follows.
    void Stop();
    bool Active() const { return active_; }

signals:
    void Picked(QPoint screenPos);
    void Canceled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Finish();
    bool active_ = false;
};
