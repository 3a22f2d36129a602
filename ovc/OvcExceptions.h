#pragma once
// The exceptions of the control layer and of the run-time services the viewer raises. Messages
// are the program's own fixed English texts (UTF-8). They are thrown by the controls' operations
// and caught at the edge of every Qt event handler (see ReportHandlerError in OvcBase.h), so none
// ever crosses the event loop.

#include "InOutError.h"

#include <stdexcept>
#include <string>

// Root of the control layer's own errors.
class EOvcException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A control that needs the form's controller was given a window on a form without one.
class ENoControllerAssigned : public EOvcException {
public:
    ENoControllerAssigned() : EOvcException("No Controller assigned") {}
};

// A clipboard copy larger than the control's copy limit.
class ERegionTooLarge : public EOvcException {
public:
    ERegionTooLarge() : EOvcException("Region is too large (> 64K)") {}
};

// Memory for a block the program asked for by size was not available.
class EOutOfMemory : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
