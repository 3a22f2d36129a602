#pragma once
// For the dialogs' tests: a fresh, empty settings store and every message box answered with
// OK and recorded instead of shown, for the lifetime of the object.

#include "MessageBox.h"
#include "ScopedConfigHome.h"

#include <QStringList>

class TDialogTestSupport {
public:
    TDialogTestSupport()
    {
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            messages << request.text;
            return TMsgResult::Ok;
        });
    }
    ~TDialogTestSupport()
    {
        SetMessageBoxHook({});
        SetModalDialogHook({});
    }
    TDialogTestSupport(const TDialogTestSupport&) = delete;
    TDialogTestSupport& operator=(const TDialogTestSupport&) = delete;

    TScopedConfigHome config;
    QStringList messages;  // the texts of the boxes, in order
};
