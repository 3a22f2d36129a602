#include "OvcBase.h"

#include "OvcController.h"
#include "OvcExceptions.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>

void ReportHandlerError(std::exception_ptr error)
{
    // Queued: the handler that failed finishes first, and the box never opens inside a paint.
    QMetaObject::invokeMethod(
        qApp,
        [error] {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                ShowException(e);
            } catch (...) {
                ShowUnknownException();
            }
        },
        Qt::QueuedConnection);
}

TOvcBase::TOvcBase(QWidget* parent) : QWidget(parent) {}

void TOvcBase::HandleNeeded()
{
    if (handleAllocated_)
        return;
    // The window counts as made while CreateWnd runs, so that what it calls (measuring, the
    // scroll bars) sees a window; a failure leaves the control without one.
    handleAllocated_ = true;
    try {
        CreateWnd();
    } catch (...) {
        handleAllocated_ = false;
        throw;
    }
}

void TOvcBase::RecreateWnd()
{
    if (!handleAllocated_)
        return;
    DestroyWnd();
    handleAllocated_ = false;
    HandleNeeded();
}

void TOvcBase::CreateWnd()
{
    if (!controller_)
        controller_ = window()->findChild<TOvcController*>();
    if (!controller_)
        throw ENoControllerAssigned();
}

bool TOvcBase::event(QEvent* e)
{
    // Qt makes the native window when the widget is first shown; the control's window is
    // created at that moment too. A failure is reported and the control stays without one.
    if (e->type() == QEvent::Show && !handleAllocated_) {
        try {
            HandleNeeded();
        } catch (...) {
            ReportHandlerError(std::current_exception());
        }
    }
    return QWidget::event(e);
}
