#pragma once
// Number texts as the program's settings and history store them, and the conversion error
// that a text which is no number raises.

#include <QString>

#include <cstdint>
#include <stdexcept>

class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A 32-bit integer from decimal digits with an optional leading "-", or from hexadecimal
// digits after "0x" or "0X" (up to eight, taken as the 32-bit pattern, so "0x80000008" is
// negative). Nothing else: no blanks, no "+", no value outside 32 bits.
bool TryStrToInt(const QString& text, std::int32_t& value);

// TryStrToInt or the default.
std::int32_t StrToIntDef(const QString& text, std::int32_t defaultValue);

// TryStrToInt or EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(const QString& text);
