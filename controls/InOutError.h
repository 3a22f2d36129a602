#pragma once
// The class library's input/output error, one class for the whole program: the file viewer's
// read errors and the printer's jobs that cannot be begun, written or ended both raise it.

#include <stdexcept>
#include <string>

// Input/output failure with the DOS-style code it stands for (2, 3, 4, 5 or the system's own;
// 0 where no code applies, as for the printer).
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(const std::string& message, int errorCode = 0)
        : std::runtime_error(message), ErrorCode(errorCode)
    {}
    int ErrorCode;
};
