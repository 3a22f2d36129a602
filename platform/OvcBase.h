#pragma once
// The base of the controls that take their keys from the form's controller, and the one place
// where an exception raised inside a Qt event handler of these controls is reported.

#include <QWidget>

#include <exception>
#include <functional>

class TOvcController;

// Reports an exception that reached the edge of an event handler, after the current event:
// the handler's hook when one is set (the application shows its default error box), otherwise
// a plain message box with the application's name and the exception's message.
using THandlerErrorHook = std::function<void(std::exception_ptr)>;
void SetHandlerErrorHook(THandlerErrorHook hook);
void ReportHandlerError(std::exception_ptr error);
// The message an exception carries (what() for std::exception, a fixed text otherwise).
QString HandlerErrorMessage(std::exception_ptr error);

// Runs work and reports whatever it throws; true when nothing was thrown.
template <class TWork>
bool RunGuarded(TWork&& work)
{
    try {
        work();
        return true;
    } catch (...) {
        ReportHandlerError(std::current_exception());
        return false;
    }
}

class TOvcBase : public QWidget {
    Q_OBJECT
public:
    explicit TOvcBase(QWidget* parent = nullptr);

    // The controller; found on the control's window when the window is created unless set.
    TOvcController* Controller() const { return controller_; }
    void SetController(TOvcController* value) { controller_ = value; }

    // The control's window exists (it has been created and not destroyed since).
    bool HandleAllocated() const { return handleAllocated_; }
    // Creates the window now when it does not exist yet; raises what CreateWnd raises.
    void HandleNeeded();
    // Destroys and creates the window again (after a change of its creation parameters).
    void RecreateWnd();

    // Repaint requests in the control's terms: later, or at once.
    void Invalidate() { update(); }
    void Repaint() { repaint(); }

protected:
    // The window's creation: attaches the form's controller and raises ENoControllerAssigned
    // when there is none. Descendants call the inherited one first.
    virtual void CreateWnd();
    // The window is going away (RecreateWnd); descendants undo what CreateWnd made.
    virtual void DestroyWnd() {}

    bool event(QEvent* e) override;

private:
    TOvcController* controller_ = nullptr;
    bool handleAllocated_ = false;
};
