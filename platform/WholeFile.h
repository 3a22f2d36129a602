#pragma once
// Reading a viewed file whole, for the views that hold their whole file (the rich edit, the
// picture control, the record-length editor), with the messages they report.

#include <QByteArray>
#include <QString>

#include <cstdint>

// Reads the regular file fileName whole. Fails for a file larger than maxSize, setting error to
// "Cannot open file "name". reason", as for any other failure.
bool ViewReadWholeFile(const QString& fileName, std::int64_t maxSize, QByteArray& bytes, QString& error);

// The text of one of the program's open error codes (FileIo.h).
QString ViewOpenErrorReason(int code);
