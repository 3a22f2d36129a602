#pragma once
// The controls of the recording Simple MAPI library (simple_mapi/testing/RecordingMapi.cpp),
// found in the instance of it that TEmail loaded: the calls it recorded, what it answers, and
// the resolved names not yet freed.

#include "simple_mapi/SimpleMapi.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class TRecording {
public:
    explicit TRecording(const QString& path) : library_(path)
    {
        EXPECT_TRUE(library_.load()) << library_.errorString().toStdString();
        transcript_ = reinterpret_cast<const char* (*)()>(library_.resolve("RecordingMapiTranscript"));
        reset_ = reinterpret_cast<void (*)(ULONG, ULONG)>(library_.resolve("RecordingMapiReset"));
        live_ = reinterpret_cast<int (*)()>(library_.resolve("RecordingMapiLiveBuffers"));
    }
    QStringList Lines() const { return QString::fromUtf8(transcript_()).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // Empties the record and sets what MAPILogon and MAPISendMail answer.
    void Reset(ULONG logon = 0, ULONG send = 0) { reset_(logon, send); }
    int LiveBuffers() const { return live_(); }

private:
    QLibrary library_;
    const char* (*transcript_)() = nullptr;
    void (*reset_)(ULONG, ULONG) = nullptr;
    int (*live_)() = nullptr;
};
