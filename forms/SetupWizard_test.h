#pragma once
// The fixture of the setup wizard's tests: a scratch config and data folder, a program path
// inside it, message boxes recorded, and a conversation that records what the wizard asks of
// the shell (or refuses to connect).

#include "SetupWizard.h"

#include "MessageBox.h"
#include "ProgmanConversation.h"
#include "RegIniFile.h"
#include "Registry.h"
#include "Settings.h"
#include "SetupWizardItems.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

// Stands in for the shell: records the conversation, or refuses to connect.
class TRecordingConversation : public TProgmanConversation {
public:
    TRecordingConversation(QStringList* log, bool refuse) : log_(log), refuse_(refuse) {}
    void OpenLink() override
    {
        *log_ << QStringLiteral("open");
        if (refuse_)
            throw EDdeError(kDdeConnectError);
    }
    void CloseLink() override {}
    bool ExecuteMacro(const QString& text) override
    {
        *log_ << text;
        return true;
    }

private:
    QStringList* log_;
    bool refuse_;
};

class TSetupWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        saved_ = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME")};
        qputenv("XDG_CONFIG_HOME", root_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", root_.filePath(QStringLiteral("data")).toUtf8());
        ASSERT_TRUE(QDir().mkpath(root_.filePath(QStringLiteral("program"))));
        program_ = root_.filePath(QStringLiteral("program/orbelane"));
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            messages_ << request.text;
            return TMsgResult::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        qputenv("XDG_CONFIG_HOME", saved_.first);
        qputenv("XDG_DATA_HOME", saved_.second);
    }

    // A wizard shown as the main window shows it, over a recording conversation or the real one.
    std::unique_ptr<TWizardForm> Open(bool recording = true, bool refuse = false)
    {
        std::unique_ptr<TProgmanConversation> conversation;
        if (recording)
            conversation = std::make_unique<TRecordingConversation>(&log_, refuse);
        auto wizard = std::make_unique<TWizardForm>(nullptr, std::move(conversation), program_);
        wizard->show();
        return wizard;
    }
    template <class T>
    static T* Child(const TWizardForm& wizard, const char* name)
    {
        T* child = wizard.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void Click(const TWizardForm& wizard, const char* name) { Child<QAbstractButton>(wizard, name)->click(); }
    static QString Shown(const TWizardForm& wizard)
    {
        return Child<QStackedWidget>(wizard, "Pages")->currentWidget()->objectName();
    }
    // From page 1 to page 6 as a first-time user goes: Continue, then Next.
    static void GoToFinishPage(const TWizardForm& wizard)
    {
        Click(wizard, "OkButton");
        for (int i = 0; i < 4; ++i)
            Click(wizard, "NextButton");
    }
    static QStringList ConfigValues() { return RegValueNames(TRegRoot::CurrentUser, SettingsKey() + "\\Config"); }
    static QString Config(const char* name)
    {
        return RegReadValue(TRegRoot::CurrentUser, SettingsKey() + "\\Config", QLatin1String(name)).value_or("<none>");
    }
    QByteArray Batch() const
    {
        QFile file(UninstallBatchPath(program_));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Every file below the data and config folders, relative to the temporary root.
    QStringList MenuFiles() const
    {
        QStringList files;
        for (const char* folder : {"config", "data"}) {
            QDirIterator it(root_.filePath(QLatin1String(folder)), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = QDir(root_.path()).relativeFilePath(it.next());
                if (!file.endsWith(QStringLiteral(".reg")) && !file.contains(QStringLiteral("registry")))
                    files << file;
            }
        }
        files.sort();
        return files;
    }
    // pyxdg reads each menu file; desktop-file-validate accepts each desktop entry.
    void ExpectMenuFilesValid() const
    {
        for (const QString& file : MenuFiles()) {
            QProcess check;
            check.setProcessChannelMode(QProcess::MergedChannels);
            if (file.endsWith(QStringLiteral(".menu")))
                check.start(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"), QStringLiteral("import sys, xdg.Menu; xdg.Menu.parse(sys.argv[1])"),
                             root_.filePath(file)});
            else
                check.start(QStringLiteral("desktop-file-validate"), {root_.filePath(file)});
            ASSERT_TRUE(check.waitForFinished(60000));
            EXPECT_EQ(check.exitCode(), 0) << file.toStdString() << ": " << check.readAll().toStdString();
        }
    }

    QTemporaryDir root_;
    std::pair<QByteArray, QByteArray> saved_;
    QString program_;
    QStringList log_;
    QStringList messages_;
};
