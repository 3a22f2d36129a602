#pragma once
// The fixture of the file-page and view tests: a shown main window with a fresh settings store,
// message boxes answered and recorded, and helpers that find a page's controls.

#include "MainForm.h"
#include "MainForm_Pages_p.h"

#include "MessageBox.h"
#include "PageControl.h"
#include "ScopedConfigHome.h"
#include "StatusBar.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class PagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config_.IsValid());
        ASSERT_TRUE(temp_.isValid());
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            messages_ << request.text;
            return TMsgResult::Ok;
        });
    }
    void TearDown() override
    {
        form_.reset();
        SetMessageBoxHook({});
        SetModalDialogHook({});
    }

    static QString Fixture(const char* name)
    {
        return QStringLiteral(ORBELANE_SOURCE_DIR "/tests/fixtures/pages/") + QString::fromUtf8(name);
    }
    // A copy of a fixture under another name, for names the fixtures folder does not hold.
    QString CopyAs(const char* fixture, const QString& name)
    {
        const QString target = temp_.path() + QLatin1Char('/') + name;
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(Fixture(fixture), target)) << name.toStdString();
        return target;
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString target = temp_.path() + QLatin1Char('/') + name;
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return target;
    }

    TMainForm& Form(const QStringList& commandLine = {})
    {
        if (!form_) {
            form_ = std::make_unique<TMainForm>();
            form_->SetCommandLineFiles(commandLine);
            form_->show();
            // The start-up work runs from the first activation, or from the show without one.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        return *form_;
    }
    TPageControl& Pages() { return *Form().findChild<TPageControl*>(QStringLiteral("PageControl1")); }
    TStatusBar& Status() { return *Form().findChild<TStatusBar*>(QStringLiteral("StatusBar1")); }
    QString Panel(int index) { return Status().PanelText(index); }
    QWidget* ActivePage() { return Pages().ActivePage(); }
    QWidget* Toolbar(const char* name) { return Form().findChild<QWidget*>(QString::fromLatin1(name)); }

    // The view controls of a class on a page, in their order of creation.
    template <class T>
    static QList<T*> Views(QWidget* page)
    {
        QList<T*> views;
        for (QWidget* child : pages::PageChildren(page)) {
            if (auto* view = qobject_cast<T*>(child))
                views << view;
        }
        return views;
    }
    // The one shown view of a page (nullptr when none or several are shown).
    static QWidget* ShownView(QWidget* page)
    {
        QWidget* shown = nullptr;
        int count = 0;
        for (QWidget* child : pages::PageChildren(page)) {
            if (child->property(pages::kViewKindProperty).isValid() && pages::IsShown(child)) {
                shown = child;
                ++count;
            }
        }
        return count == 1 ? shown : nullptr;
    }
    QStringList TabTexts()
    {
        QStringList texts;
        for (int i = 0; i < Pages().PageCount(); ++i)
            texts << Pages().tabText(i);
        return texts;
    }
    // Runs a command as the window's handlers do: an error ends it in the default error box.
    template <class TBody>
    void Guarded(TBody&& body)
    {
        try {
            body();
        } catch (const std::exception& error) {
            messages_ << QString::fromStdString(error.what());
        }
    }

    TScopedConfigHome config_;
    // A fresh folder for each test, inside the test program's scratch folder.
    QTemporaryDir temp_{QString::fromStdString(TestTempDir()) + QStringLiteral("/pages-XXXXXX")};
    QStringList messages_;
    std::unique_ptr<TMainForm> form_;
};
