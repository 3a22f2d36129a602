// The search page inside the main window: its hits open as file pages, its count comes back
// into the status bar, and closing the window stops a running search.
#include "SearchPanels_test.h"

#include "MainForm.h"
#include "PageControl.h"
#include "ZipFileReader.h"

#include <QAction>

#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace {

// Drives a real TMainForm through child widgets looked up by object name and reads the outcome
// from the hit lists, the tabs of PageControl1 and panel 2 of the status bar. Before each click on
// BitBtn2 the fixture's folder is written into the label of the search tab in use. The checks
// follow the click directly, so a search must be over when click() returns. The first test takes
// one window through three kinds of search; the second leaves the search page and returns to it by
// several routes.
TEST_F(SearchPanelsTest, InTheMainWindowHitsOpenAsPagesAndClosingStopsTheSearch)
{
    TMainForm form;
    form.show();
    TSearchPanels* panels = form.SearchPanels();
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->parentWidget()->objectName(), "TabSheet1");
    auto* status = form.findChild<TStatusBar*>("StatusBar1");
    panels->findChild<QLineEdit*>("Edit3")->setText("one.txt");
    panels->findChild<QLabel*>("Label1")->setText(RootText());
    panels->findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_EQ(status->PanelText(2), "1 items listed");
    auto* list = panels->findChild<TExtlistView*>("ListView2");
    ASSERT_EQ(list->RowCount(), 1);
    // Emitting the signal by hand moves no selection, unlike a real double click, so the row is
    // made current and selected first.
    list->SetCurrentRow(0);
    list->SetRowSelected(0, true);
    emit list->doubleClicked(list->model()->index(0, 0));
    auto* pages = form.findChild<QTabWidget*>("PageControl1");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(1), "one.txt");
    // Back on the search page its count comes back into the status bar.
    pages->setCurrentIndex(0);
    EXPECT_EQ(status->PanelText(2), "1 items listed");

    // Zip Search reads with a reader of its own: the window's archive reader stays untouched,
    // and opening the hit's archive as a page sends no row to the search's list.
    ASSERT_EQ(std::system(("cd '" + Root() + "' && zip -q pack.zip one.txt two.TXT").c_str()), 0);
    panels->findChild<QTabWidget*>("PageControl2")->setCurrentIndex(spZipSearch);
    panels->findChild<QLabel*>("Label16")->setText(RootText());
    panels->findChild<QPushButton*>("BitBtn2")->click();
    auto* zipList = panels->findChild<TExtlistView*>("ExtlistView1");
    ASSERT_EQ(zipList->RowCount(), 2);
    EXPECT_TRUE(form.ZipFileReader1().FileName().empty());
    zipList->SetCurrentRow(0);
    zipList->SetRowSelected(0, true);
    emit zipList->doubleClicked(zipList->model()->index(0, 0));
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(2), "pack.zip");
    EXPECT_EQ(zipList->RowCount(), 2);
    pages->setCurrentIndex(0);
    EXPECT_EQ(status->PanelText(2), "2 items listed");

    {
        // The inner block closes the stream before the search reads the file. Seeking to
        // 1,073,741,823 and writing one byte makes it exactly 1 GiB long without writing the rest.
        std::ofstream sparse(root_ / "big.dat", std::ios::binary);
        sparse.seekp((std::int64_t{1} << 30) - 1);
        sparse.put('x');
    }
    // This file does hold the word, so the empty list at the end means a stopped search and not
    // one without hits.
    WriteFile(root_ / "sub.dir" / "big.dat", "Needle");
    panels->findChild<QTabWidget*>("PageControl2")->setCurrentIndex(spWordFind);
    panels->findChild<TExtlistView*>("ListView1")->clear();
    panels->findChild<QLineEdit*>("Edit2")->setText("Needle");
    panels->findChild<QLineEdit*>("Edit4")->setText("big.dat");
    panels->findChild<QLabel*>("Label3")->setText(RootText());
    // Queued before the click, because the click returns only after the search: the close runs
    // when the search lets events through.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    panels->findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_EQ(panels->findChild<TExtlistView*>("ListView1")->RowCount(), 0);
    EXPECT_FALSE(panels->Searching());
}

TEST_F(SearchPanelsTest, EveryRoadBackToTheSearchPageShowsItsCount)
{
    for (int i = 0; i < 20; ++i)
        WriteFile(root_ / "Alpha" / ("file" + std::to_string(i) + ".dat"), "x");
    TMainForm form;
    form.show();
    TSearchPanels* panels = form.SearchPanels();
    auto* status = form.findChild<TStatusBar*>("StatusBar1");
    auto* pages = form.findChild<TPageControl*>("PageControl1");
    panels->findChild<QLineEdit*>("Edit3")->setText("*.dat");
    panels->findChild<QLabel*>("Label1")->setText(RootText() + "/Alpha");
    panels->findChild<QPushButton*>("BitBtn2")->click();
    ASSERT_EQ(status->PanelText(2), "20 items listed");

    const QString one = RootText() + "/one.txt";
    const QString two = RootText() + "/two.TXT";
    struct TRoad {
        const char* name;
        std::function<void()> back;
    };
    const TRoad roads[] = {
        {"Close All", [&] { form.findChild<QAction*>("CloseAll1")->trigger(); }},
        {"closing the last page",
         [&] {
             // Each round opens two pages, so a single close would still leave a file page in
             // front.
             form.findChild<QAction*>("Close1")->trigger();
             form.findChild<QAction*>("Close1")->trigger();
         }},
        {"the program activates the search page",
         [&] {
             // Both file pages stay open here, so the count has to return without any page being
             // closed.
             pages->SetActivePageIndex(0);
             form.PageControl1Change();
         }},
    };
    for (const TRoad& road : roads) {
        SCOPED_TRACE(road.name);
        form.OpenFilePage(vkPlainText, one, 0, 0);
        form.OpenFilePage(vkPlainText, two, 0, 0);
        // Panel 2 now holds a path, so the count seen after the way back was written anew and not
        // left over.
        ASSERT_EQ(status->PanelText(2), two);
        road.back();
        EXPECT_EQ(pages->ActivePageIndex(), 0);
        EXPECT_EQ(status->PanelText(2), "20 items listed");
        // The last road leaves its pages open; this brings every round back to the search page
        // alone.
        form.findChild<QAction*>("CloseAll1")->trigger();
    }
    // Image Search counts its images.
    panels->findChild<QTabWidget*>("PageControl2")->setCurrentIndex(spImageSearch);
    // No image search has run, so the panel must end up empty, showing neither this path nor the
    // 20 of the other tab.
    form.OpenFilePage(vkPlainText, one, 0, 0);
    form.findChild<QAction*>("CloseAll1")->trigger();
    EXPECT_EQ(status->PanelText(2), "");
    EXPECT_TRUE(messages_.isEmpty());
}
}  // namespace
