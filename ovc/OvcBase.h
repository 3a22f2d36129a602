#pragma once
// The base of the controls that take their keys from the form's controller.

#include "Application.h"

#include <QWidget>

#include <exception>

class TOvcController;

// Shows an exception in the application's default error box after the current event, for
// handlers that must finish first (a paint). Other handlers run their bodies through RunGuarded
// (Application.h), which shows the box at once.
void ReportHandlerError(std::exception_ptr error);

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
