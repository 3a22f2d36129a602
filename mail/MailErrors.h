#pragma once
// The mail transport's failures. Each carries the text the user sees.

#include <QString>

#include <stdexcept>

// Setup errors and replies the server rejected (the reply from its fourth character).
class EMailError : public std::runtime_error {
public:
    explicit EMailError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Socket failures: "Winsock Error No. N".
class ESocketError : public std::runtime_error {
public:
    explicit ESocketError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class ECanceledError : public std::runtime_error {
public:
    ECanceledError() : std::runtime_error("Operation has been canceled") {}
};

class ETimedOutError : public std::runtime_error {
public:
    ETimedOutError() : std::runtime_error("Operation timed out") {}
};
