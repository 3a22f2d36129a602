#pragma once
// For tests: points the settings store at a fresh, empty configuration folder for the
// lifetime of the object, and back where it was afterwards.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class TScopedConfigHome {
public:
    TScopedConfigHome() : saved_(qgetenv("XDG_CONFIG_HOME")), hadValue_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    }
    ~TScopedConfigHome()
    {
        if (hadValue_)
            qputenv("XDG_CONFIG_HOME", saved_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TScopedConfigHome(const TScopedConfigHome&) = delete;
    TScopedConfigHome& operator=(const TScopedConfigHome&) = delete;

    QString Path() const { return dir_.path(); }

    // Points the store at a "folder" that is a plain file, where nothing can be created.
    void MakeUnwritable() const
    {
        const QString blocker = dir_.path() + QStringLiteral("/blocked");
        QFile file(blocker);
        if (file.open(QIODevice::WriteOnly))
            file.close();
        qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
    }
    bool IsValid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
    bool hadValue_;
};
