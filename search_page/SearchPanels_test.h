/*
 * SetUp builds the folder tree, installs the two hooks and wires the panels before showing them;
 * TearDown undoes the hooks and deletes the tree. A test then drives the page through StartOn,
 * which reaches the controls by object name through Find, and checks the result with Captions,
 * messages_ and opened_.
 */
#pragma once
// The fixture of the search page's tests: a small tree with known names, contents and dates in
// the test's scratch folder, a pinned today, message boxes recorded, and the panels shown with a
// status bar of their own and a recorder for the files they open.

#include "SearchPanels.h"

#include "DayNumbers.h"
#include "ExtListView.h"
#include "MessageBox.h"
#include "StatusBar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

inline void PinnedToday(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day)
{
    year = 1997;
    month = 3;
    day = 10;
}

// The temporary stream is closed at the end of the statement, so the content is on disk before
// SetTime sets the file's date; a later write would change it again.
inline void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Noon keeps the file well inside the named day. ASSERT_EQ needs a void function and, on failure,
// leaves only this one, not the calling SetUp.
inline void SetTime(const fs::path& path, int year, int month, int day)
{
    const std::string command = "touch -d '" + std::to_string(year) + "-" + std::to_string(month) + "-" +
                                std::to_string(day) + " 12:00' '" + path.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

class SearchPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folders.
        root_ = fs::path(std::getenv("ORBELANE_TEST_TMP") ? std::getenv("ORBELANE_TEST_TMP") : "/tmp") /
                ("search_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "sub.dir" / "deeper");
        fs::create_directories(root_ / "Alpha");
        fs::create_directories(root_ / ".hidden");
        // The match starts at byte offset 5000, so a search that reads only the beginning of the
        // file misses it.
        WriteFile(root_ / "one.txt", std::string(5000, 'x') + "Needle");
        WriteFile(root_ / "two.TXT", "no match here");
        WriteFile(root_ / "sub.dir" / "three.txt", "a needle in small letters");
        WriteFile(root_ / "sub.dir" / "deeper" / "four.c", "Needle");
        WriteFile(root_ / ".hidden" / "five.txt", "Needle");
        // Against the pinned 10 March 1997 the ages are 0 days here, then 6, 7 and more than a
        // year, which puts files on both sides of a one-week limit.
        SetTime(root_ / "one.txt", 1997, 3, 10);
        SetTime(root_ / "two.TXT", 1997, 3, 4);
        SetTime(root_ / "sub.dir" / "three.txt", 1997, 3, 3);
        SetTime(root_ / "sub.dir" / "deeper" / "four.c", 1996, 1, 1);
        SetDecodeTodayHook(&PinnedToday);
        // Answering Ok at once keeps a test from waiting for a user.
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            messages_.push_back(request.text);
            return TMsgResult::Ok;
        });
        status_.SetPanelLayout(QStringLiteral("100 center;70 center;50 left"));
        panels_.SetStatusBar(&status_);
        panels_.SetOpenFile([this](const QString& name) { opened_.push_back(name); });
        panels_.FillDriveTrees({TDriveRoot{Root(), TDriveType::Fixed}, TDriveRoot{"/nonexistent", TDriveType::CdRom}});
        panels_.FormShow();
        panels_.show();
    }
    void TearDown() override
    {
        // The message hook captures this, so it must not outlive the fixture.
        SetDecodeTodayHook(nullptr);
        SetMessageBoxHook(nullptr);
        fs::remove_all(root_);
    }
    // A control of a tab not made yet is made with its tab, as the panels make it when they
    // read it; Made looks without making anything.
    template <class T>
    T* Find(const char* name)
    {
        T* control = Made<T>(name);
        // Tabs are made one at a time, stopping at the first that yields the control. If none
        // does, the test is marked failed and null is returned.
        for (int page = spFileFind; !control && page <= spSearchCriteria; ++page) {
            panels_.MakeTab(static_cast<TSearchPage>(page));
            control = Made<T>(name);
        }
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    template <class T>
    T* Made(const char* name)
    {
        return panels_.findChild<T*>(QString::fromLatin1(name));
    }
    std::string Root() const { return root_.string(); }
    QString RootText() const { return QString::fromStdString(Root()); }
    // The tab index also picks the label, so it must be 0 to 3: tab 2 writes dir into Label15.
    void StartOn(int tab, const QString& dir)
    {
        Find<QTabWidget>("PageControl2")->setCurrentIndex(tab);
        const char* labels[] = {"Label1", "Label3", "Label15", "Label16"};
        Find<QLabel>(labels[tab])->setText(dir);
        Find<QPushButton>("BitBtn2")->click();
    }
    static QStringList Captions(TExtlistView* list)
    {
        QStringList captions;
        for (int row = 0; row < list->RowCount(); ++row)
            captions << list->Caption(row);
        // Sorting makes the result independent of row order; it is case-sensitive, so "Alpha"
        // comes before "one.txt".
        captions.sort();
        return captions;
    }

    fs::path root_;
    // Declared before panels_, which holds a pointer to it, and therefore destroyed after it.
    TStatusBar status_;
    TSearchPanels panels_;
    QStringList messages_;
    QStringList opened_;
};
