/*
 * Drives the search panels through their real widgets, looked up by object name, and compares what
 * the lists, labels and status bar show afterwards. Find reaches a control even on a tab not shown
 * so far, whereas Made gives null until that tab's controls exist, so the tests of late creation
 * depend on choosing the right one. StartOn picks a tab and a start folder and returns when the
 * search is over, so results can be read on the next line. Message texts gather in messages_ and
 * the names handed over for opening in opened_. Searches append to their lists, so a test that
 * runs several clears the list in between or counts on the old rows. Two plain tests at the end of
 * their groups cover thumbnail drawing and the list box's line store without the panels.
 */
#include "SearchPanels_test.h"

#include "ArchiveFixtures.h"
#include "DayNumbers.h"
#include "ExtListView.h"
#include "MessageBox.h"
#include "SearchControls.h"
#include "SpinEdit.h"
#include "StatusBar.h"
#include "ZipFileReader.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST_F(SearchPanelsTest, PanelsStartAsTheLayoutSays)
{
    EXPECT_EQ(Find<QTabWidget>("PageControl2")->currentIndex(), spFileFind);
    EXPECT_EQ(Find<QTabWidget>("PageControl2")->tabText(4), "&Search Criteria");
    EXPECT_EQ(Find<QLineEdit>("Edit3")->text(), "*.*");
    EXPECT_TRUE(Find<QRadioButton>("RadioButton10")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_EQ(Find<QPushButton>("BitBtn2")->text(), "&Start Searching");
    EXPECT_EQ(Find<QComboBox>("FilterComboBox1")->count(), 11);
    EXPECT_EQ(Find<QLineEdit>("Edit5")->text(), "03/10/97");
    // isVisibleTo asks whether the widget would show if the panels did, so the answer does not
    // depend on the window being on screen. The two lists are alternatives for the same tab, and
    // the sortable one is the start choice.
    EXPECT_FALSE(Find<TSearchListBox>("ListBox3")->isVisibleTo(&panels_));
    EXPECT_TRUE(Find<TExtlistView>("ListView2")->isVisibleTo(&panels_));
    EXPECT_EQ(Find<TExtlistView>("ListView1")->HeaderText(1), "Position");
}

// Only the tab on show is made with the page; each other tab is made whole when it is first
// shown, with its captions, defaults, drives and the status step of the tab change.
TEST_F(SearchPanelsTest, EachHiddenTabIsMadeWhenItIsFirstShown)
{
    auto* tabs = Find<QTabWidget>("PageControl2");
    const QStringList captions{"&File Find", "&Word Find", "&Image Search", "&Zip Search", "&Search Criteria"};
    for (int tab = 0; tab < tabs->count(); ++tab)
        EXPECT_EQ(tabs->tabText(tab), captions.value(tab)) << tab;
    EXPECT_NE(Made<QLineEdit>("Edit3"), nullptr);
    EXPECT_NE(Made<QTreeWidget>("TreeView1"), nullptr);
    // The names cover each of the four hidden tabs, so a tab made too early is caught by at least
    // one of them.
    const char* const hidden[] = {"Edit2", "TreeView2",    "ListView1",    "CheckBox2", "ListBox2",
                                  "Edit7", "ExtlistView1", "RadioButton1", "Edit5",     "BitBtn5"};
    for (const char* name : hidden)
        EXPECT_EQ(Made<QWidget>(name), nullptr) << name;
    for (TSearchPage page : {spWordFind, spImageSearch, spZipSearch, spSearchCriteria})
        EXPECT_FALSE(panels_.TabMade(page)) << page;

    // A marker text: the tab change writes a count into this panel for a filled list, so finding
    // the marker again shows that the new, empty list wrote nothing.
    status_.SetPanelText(2, "before");
    tabs->setCurrentIndex(spWordFind);
    EXPECT_TRUE(panels_.TabMade(spWordFind));
    // Whole at once, without a turn of the event loop.
    EXPECT_TRUE(Made<QLineEdit>("Edit2")->isVisible());
    EXPECT_TRUE(Made<QLineEdit>("Edit2")->text().isEmpty());
    EXPECT_EQ(Made<QLineEdit>("Edit4")->text(), "*.*");
    EXPECT_TRUE(Made<TExtlistView>("ListView1")->isVisible());
    EXPECT_FALSE(Made<TSearchListBox>("ListBox1")->isVisible());
    EXPECT_EQ(Made<TExtlistView>("ListView1")->HeaderText(1), "Position");
    EXPECT_EQ(Made<QTreeWidget>("TreeView2")->topLevelItemCount(), 2);
    EXPECT_EQ(status_.PanelText(2), "before");
    EXPECT_TRUE(Find<QComboBox>("FilterComboBox1")->isEnabled());
    // Making Word Find must not make its neighbour Image Search along with it.
    EXPECT_EQ(Made<QWidget>("CheckBox2"), nullptr);

    tabs->setCurrentIndex(spSearchCriteria);
    EXPECT_TRUE(Made<QRadioButton>("RadioButton1")->isVisible());
    EXPECT_EQ(Made<QLineEdit>("Edit5")->text(), "03/10/97");  // the show's today
    EXPECT_EQ(Made<QLineEdit>("Edit6")->text(), "03/10/97");
    EXPECT_FALSE(Find<QWidget>("Panel8")->isVisible());

    // The bar below the tabs follows a tab made later in the focus order, as it follows one
    // made with the page.
    tabs->setCurrentIndex(spZipSearch);
    // The focus chain is a ring, so the loop ends when it comes back to a widget already collected
    // instead of waiting for a null.
    QList<QWidget*> chain;
    for (QWidget* widget = tabs; !chain.contains(widget); widget = widget->nextInFocusChain())
        chain.append(widget);
    // The order wanted is the new tab's tree, then the chooser, then the load button. Controls
    // made late join the end of the chain by default, so without a reordering step they would come
    // after the bar.
    EXPECT_LT(chain.indexOf(Made<QWidget>("TreeView4")), chain.indexOf(Find<QWidget>("FilterComboBox1")));
    EXPECT_LT(chain.indexOf(Find<QWidget>("FilterComboBox1")), chain.indexOf(Find<QWidget>("BitBtn4")));
}

// What a search reads from a tab never shown is that tab's defaults; reading it makes it.
TEST_F(SearchPanelsTest, CriteriaOfANeverShownTabAreItsDefaults)
{
    // The rest proves something only if nothing has made the criteria tab so far, hence an
    // assertion that ends the test.
    ASSERT_FALSE(panels_.TabMade(spSearchCriteria));
    const TSearchCriteria criteria = panels_.Criteria();
    EXPECT_EQ(criteria.dateCriterion, TDateCriterion::dcAllDates);
    EXPECT_TRUE(criteria.allSizes);
    EXPECT_FALSE(criteria.afterChecked);
    EXPECT_FALSE(criteria.beforeChecked);
    EXPECT_EQ(criteria.afterText, "03/10/97");
    EXPECT_EQ(criteria.beforeText, "03/10/97");
    EXPECT_FALSE(panels_.QuickList());
    EXPECT_TRUE(panels_.TabMade(spSearchCriteria));
    // The controls now exist but belong to a page that is not current: reading the criteria must
    // neither show them nor change the tab.
    EXPECT_FALSE(Made<QWidget>("RadioButton1")->isVisible());
    EXPECT_EQ(Find<QTabWidget>("PageControl2")->currentIndex(), spFileFind);
    // A search from File Find, the criteria never shown, lists every file of the tree.
    StartOn(spFileFind, RootText());
    EXPECT_EQ(Captions(Find<TExtlistView>("ListView2")), (QStringList{"four.c", "one.txt", "three.txt", "two.TXT"}));
    // Word Find's inputs are not read for a search of another tab.
    EXPECT_FALSE(panels_.TabMade(spWordFind));
}

// The caption changes to "&Stop Search" while the walk runs and must be back afterwards; the icon,
// empty at the start, is what stays different.
TEST_F(SearchPanelsTest, TheStartButtonGetsItsYesGlyphAfterTheFirstSearch)
{
    auto* button = Find<QPushButton>("BitBtn2");
    EXPECT_TRUE(button->icon().isNull());
    StartOn(spFileFind, RootText());
    EXPECT_EQ(button->text(), "&Start Searching");
    EXPECT_FALSE(button->icon().isNull());
}

TEST_F(SearchPanelsTest, TheBeforeDateLinesUpWithTheAfterDate)
{
    Find<QTabWidget>("PageControl2")->setCurrentIndex(spSearchCriteria);
    // Lets the pending layout work run, since positions and widths read before it would not be the
    // final ones.
    QCoreApplication::processEvents();
    auto* group = Find<QWidget>("GroupBox1");
    // Maps to the group box's coordinates, because x() alone is relative to a widget's direct
    // parent and the two rows need not share one.
    const auto left = [group](QWidget* widget) { return widget->mapTo(group, QPoint(0, 0)).x(); };
    const std::pair<const char*, const char*> pairs[] = {
        {"SpinButton3", "SpinButton4"}, {"Edit5", "Edit6"}, {"SpinButton1", "SpinButton2"}};
    for (const auto& [after, before] : pairs) {
        SCOPED_TRACE(after);
        QWidget* a = Find<QWidget>(after);
        QWidget* b = Find<QWidget>(before);
        EXPECT_EQ(left(a), left(b));
        EXPECT_EQ(a->width(), b->width());
        EXPECT_LT(a->mapTo(group, QPoint(0, 0)).y(), b->mapTo(group, QPoint(0, 0)).y());
    }
}

TEST_F(SearchPanelsTest, AFilledResultListShowsItsHeadersSizesAndDatesWhole)
{
    // Needs the zip program on the path. The archive gets two members, which become the two rows
    // expected below.
    ASSERT_EQ(std::system(("cd '" + Root() + "' && zip -q pack.zip one.txt two.TXT").c_str()), 0);
    // A fixed width, because the last check compares the sum of the columns with the room the view
    // has.
    panels_.resize(900, 500);
    TExtlistView* view = Find<TExtlistView>("ExtlistView1");
    // Before any search, the empty list's headers show whole.
    Find<QTabWidget>("PageControl2")->setCurrentIndex(spZipSearch);
    QCoreApplication::processEvents();
    for (int column = 0; column < 5; ++column)
        EXPECT_GT(view->columnWidth(column), view->fontMetrics().horizontalAdvance(view->HeaderText(column))) << column;
    StartOn(spZipSearch, RootText());
    ASSERT_EQ(view->RowCount(), 2);
    // RowCount is the view's own count and the model may take the rows up later, so this turns the
    // event loop until both agree. The widths are read after that.
    QTRY_COMPARE(view->model()->rowCount(), 2);
    const QFontMetrics metrics = view->fontMetrics();
    int total = 0;
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        total += view->columnWidth(column);
        EXPECT_GT(view->columnWidth(column), metrics.horizontalAdvance(view->HeaderText(column)));
        // The member's name and the archive's path can be of any length and may be cut; the
        // columns between them must fit whole. Column n shows sub-item n - 1, as column 0 is the
        // caption.
        if (column == 0 || column == 4)
            continue;
        for (int row = 0; row < view->RowCount(); ++row)
            EXPECT_GT(view->columnWidth(column), metrics.horizontalAdvance(view->SubItem(row, column - 1)));
    }
    // The widened columns must still fit side by side, so that no sideways scrolling is needed.
    EXPECT_LE(total, view->viewport()->width());
}

TEST_F(SearchPanelsTest, TabChangesChooserAndCountsFollowTheTab)
{
    auto* tabs = Find<QTabWidget>("PageControl2");
    auto* chooser = Find<QComboBox>("FilterComboBox1");
    tabs->setCurrentIndex(spWordFind);
    chooser->setCurrentIndex(2);
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the test sends it itself.
    emit chooser->activated(2);
    EXPECT_EQ(chooser->currentText(), "Bitmap files (*.bmp)");
    EXPECT_EQ(Find<QLineEdit>("Edit4")->text(), "*.bmp");
    // The chosen mask goes to the tab on show; File Find keeps its own.
    EXPECT_EQ(Find<QLineEdit>("Edit3")->text(), "*.*");
    tabs->setCurrentIndex(spImageSearch);
    EXPECT_FALSE(chooser->isEnabled());
    auto* images = Find<TSearchListBox>("ListBox2");
    // The lines go straight into the list without a search, so the count checked below can come
    // only from the tab change.
    for (const char* line : {"/a.bmp", "/b.bmp", "/c.bmp"})
        images->AddLine(QString::fromLatin1(line));
    status_.SetPanelText(2, "before");
    tabs->setCurrentIndex(spFileFind);
    EXPECT_EQ(status_.PanelText(2), "before");  // an empty list leaves the text
    EXPECT_TRUE(chooser->isEnabled());
    tabs->setCurrentIndex(spImageSearch);
    EXPECT_EQ(status_.PanelText(2), "3 images listed");
    tabs->setCurrentIndex(spSearchCriteria);
    EXPECT_FALSE(Find<QWidget>("Panel7")->isVisible());
    EXPECT_FALSE(Find<QWidget>("Panel8")->isVisible());
}

TEST_F(SearchPanelsTest, TreesListFoldersLazilyAndSetTheStartFolder)
{
    QTreeWidget* tree = Find<QTreeWidget>("TreeView1");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), " (" + RootText() + ")");
    EXPECT_EQ(root->childCount(), 0);
    // itemExpanded is sent inside setExpanded, so the children can be counted on the next line.
    root->setExpanded(true);
    ASSERT_EQ(root->childCount(), 2);  // no hidden folder
    EXPECT_EQ(root->child(0)->text(0), "Alpha");
    EXPECT_EQ(root->child(1)->text(0), "sub.dir");
    // Neither child has been expanded yet, so the button is decided when the node is added: Alpha
    // gets none, sub.dir gets one.
    EXPECT_EQ(root->child(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(root->child(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    tree->setCurrentItem(root->child(1));
    EXPECT_EQ(Find<QLabel>("Label1")->text(), RootText() + "/sub.dir");
    tree->setCurrentItem(root);
    // Going back to the root must build the path afresh from the selected node, not add to the
    // previous one.
    EXPECT_EQ(Find<QLabel>("Label1")->text(), RootText());
    // The other trees are not expanded with it.
    EXPECT_EQ(Find<QTreeWidget>("TreeView2")->topLevelItem(0)->childCount(), 0);
    // A root that lists nothing loses its button, and a click on it gives it back.
    QTreeWidgetItem* missing = tree->topLevelItem(1);
    missing->setExpanded(true);
    EXPECT_EQ(missing->childCount(), 0);
    EXPECT_EQ(missing->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    tree->setCurrentItem(missing);
    // Making an item current from code sends no click, so the signal is sent by hand.
    emit tree->itemClicked(missing, 0);
    EXPECT_EQ(missing->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
}

// Every node of the trees shows its kind's one picture: the pictures are made once, not again
// for each node.
TEST_F(SearchPanelsTest, TreesShareOnePictureOfEachKind)
{
    // Copies of one QIcon share a cache key, while an icon built anew gets another. Four trees
    // with two drives each give eight nodes but two keys, and their eight folders give a single
    // key.
    QSet<qint64> drives;  // a fixed disk and a CD-ROM drive
    QSet<qint64> closedFolders;
    for (const char* name : {"TreeView1", "TreeView2", "TreeView3", "TreeView4"}) {
        QTreeWidget* tree = Find<QTreeWidget>(name);
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            drives.insert(tree->topLevelItem(i)->icon(0).cacheKey());
        QTreeWidgetItem* root = tree->topLevelItem(0);
        root->setExpanded(true);
        ASSERT_EQ(root->childCount(), 2);
        for (int i = 0; i < root->childCount(); ++i)
            closedFolders.insert(root->child(i)->icon(0).cacheKey());
    }
    EXPECT_EQ(drives.size(), 2);
    EXPECT_EQ(closedFolders.size(), 1);
    EXPECT_FALSE(drives.intersects(closedFolders));
}

TEST_F(SearchPanelsTest, FileFindListsTheTreeInBothListsAndLoadsTheSelection)
{
    StartOn(spFileFind, RootText());
    TExtlistView* view = Find<TExtlistView>("ListView2");
    EXPECT_EQ(Captions(view), (QStringList{"four.c", "one.txt", "three.txt", "two.TXT"}));
    EXPECT_EQ(status_.PanelText(2), "4 items listed");
    EXPECT_EQ(Find<QPushButton>("BitBtn2")->text(), "&Start Searching");
    for (int row = 0; row < view->RowCount(); ++row)
        if (view->Caption(row) == "one.txt") {
            EXPECT_EQ(view->SubItem(row, 0), "03-10-97 12:00");
            EXPECT_EQ(view->SubItem(row, 1), "5006");
            EXPECT_EQ(view->SubItem(row, 2), RootText() + "/");
            // Selected here for the load button below, which opens the folder from sub-item 2
            // joined with the caption. That is why the folder must keep its closing slash.
            view->SetRowSelected(row, true);
        }
    Find<QPushButton>("BitBtn4")->click();
    EXPECT_EQ(opened_, QStringList{RootText() + "/one.txt"});

    // A second search appends; the quick list takes the lines of the next one.
    Find<QRadioButton>("RadioButton9")->setChecked(true);
    // The mask ignores case here, since *.TXT finds one.txt. With CheckBox5 cleared, two of the
    // three text files are listed.
    Find<QLineEdit>("Edit3")->setText("*.TXT");
    Find<QCheckBox>("CheckBox5")->setChecked(false);
    StartOn(spFileFind, RootText());
    TSearchListBox* quick = Find<TSearchListBox>("ListBox3");
    EXPECT_TRUE(quick->isVisibleTo(&panels_));
    EXPECT_FALSE(view->isVisibleTo(&panels_));
    ASSERT_EQ(quick->Count(), 2);
    QStringList lines{quick->Line(0), quick->Line(1)};
    // The order in which a directory hands out its files is not fixed, so the lines are sorted
    // before one is picked out.
    lines.sort();
    EXPECT_EQ(lines[0], RootText() + "/one.txt  <03-10-97 12:00 5006>");
    EXPECT_EQ(view->RowCount(), 4);
    // Only the hidden sortable list's rows are counted, as before.
    EXPECT_EQ(status_.PanelText(2), "4 items listed");
    quick->SetSelected(1, true);
    // From here the button must take its name from the quick list, and the name must come without
    // the date and size that the line shows after it.
    opened_.clear();
    Find<QPushButton>("BitBtn4")->click();
    EXPECT_EQ(opened_, QStringList{quick->FileName(1)});

    // Clears the list on show and the hidden one alike, together with the text of panel 1.
    Find<QPushButton>("BitBtn3")->click();
    EXPECT_EQ(quick->Count(), 0);
    EXPECT_EQ(view->RowCount(), 0);
    EXPECT_EQ(status_.PanelText(1), "");
}

TEST_F(SearchPanelsTest, WordFindListsEachFileOnceWithItsPosition)
{
    Find<QLineEdit>("Edit2")->setText("needle");
    StartOn(spWordFind, RootText());
    TExtlistView* view = Find<TExtlistView>("ListView1");
    EXPECT_EQ(Captions(view), (QStringList{"four.c", "one.txt", "three.txt"}));
    for (int row = 0; row < view->RowCount(); ++row) {
        if (view->Caption(row) == "one.txt") {
            // Positions count from 1: the file has 5006 bytes, so the six letters of the word
            // starting at 5001 fill bytes 5001 to 5006, its very end.
            EXPECT_EQ(view->SubItem(row, 0), "5001");
        }
    }
    view->clear();
    // With this box the case must match. Three files held the word in some spelling, and three.txt
    // alone has it in small letters.
    Find<QCheckBox>("CheckBox1")->setChecked(true);
    StartOn(spWordFind, RootText());
    EXPECT_EQ(Captions(view), (QStringList{"three.txt"}));
    // An empty search text makes the click do nothing.
    Find<QLineEdit>("Edit2")->setText("");
    // Both inputs are empty for the first click and no message comes, so the search text is tested
    // before the folder. With a text given, the same empty folder brings the message.
    Find<QLabel>("Label3")->setText("");
    Find<QPushButton>("BitBtn2")->click();
    EXPECT_TRUE(messages_.isEmpty());
    Find<QLineEdit>("Edit2")->setText("x");
    Find<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(messages_, QStringList{"Please select a starting drive or directory..."});
}

TEST_F(SearchPanelsTest, WordFindReadsNothingThroughALinkIntoProc)
{
    // The link's target holds the text, but proc is never read; the same text in an ordinary
    // file behind a link is found.
    fs::create_symlink("/proc/self/status", root_ / "status.txt");
    WriteFile(root_ / "Alpha" / "copy.dat", "Name:\tcopy");
    fs::create_symlink(root_ / "Alpha" / "copy.dat", root_ / "copy.txt");
    Find<QLineEdit>("Edit2")->setText("Name:");
    Find<QCheckBox>("CheckBox1")->setChecked(true);
    StartOn(spWordFind, RootText());
    // copy.dat is found in Alpha and again as copy.txt through its link, so links to ordinary
    // files are followed. status.txt is missing although proc's status text begins with "Name:".
    EXPECT_EQ(Captions(Find<TExtlistView>("ListView1")), (QStringList{"copy.dat", "copy.txt"}));
}

TEST_F(SearchPanelsTest, DateAndSizeCriteriaWithAPinnedToday)
{
    // Last week is seven days with today counted in: 4 to 10 March.
    Find<QRadioButton>("RadioButton3")->setChecked(true);  // last week: 4 March on
    EXPECT_FALSE(Find<QRadioButton>("RadioButton1")->isChecked());
    StartOn(spFileFind, RootText());
    EXPECT_EQ(Captions(Find<TExtlistView>("ListView2")), (QStringList{"one.txt", "two.TXT"}));
    // Without this the second search would add its rows to the two already listed.
    Find<QPushButton>("BitBtn3")->click();
    Find<QTabWidget>("PageControl2")->setCurrentIndex(spSearchCriteria);
    EXPECT_FALSE(Find<QWidget>("Panel8")->isVisibleTo(&panels_));
    Find<QRadioButton>("RadioButton7")->setChecked(true);
    Find<QCheckBox>("CheckBox9")->setChecked(true);
    // Only the upper bound is switched on, so one.txt with its 5006 bytes drops out while a size
    // equal to the bound passes.
    Find<TSpinEdit>("SpinEdit9")->SetValue(13);  // "no match here" is 13 bytes: bounds inclusive
    StartOn(spFileFind, RootText());
    EXPECT_EQ(Captions(Find<TExtlistView>("ListView2")), (QStringList{"two.TXT"}));
}

TEST_F(SearchPanelsTest, RangeCheckBoxesAndRadioButtonsFollowTheirRules)
{
    auto* after = Find<QCheckBox>("CheckBox6");
    auto* before = Find<QCheckBox>("CheckBox7");
    auto* range = Find<QRadioButton>("RadioButton5");
    // Ticking a range date chooses the range by itself, and the other date choices give way.
    after->setChecked(true);
    EXPECT_TRUE(range->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("RadioButton1")->isChecked());
    before->setChecked(true);
    // One range date is still ticked, so the range stays chosen; it is given up when the last of
    // the two goes.
    after->setChecked(false);
    EXPECT_TRUE(range->isChecked());
    before->setChecked(false);
    EXPECT_FALSE(range->isChecked());
    for (const char* name : {"RadioButton1", "RadioButton8", "RadioButton2", "RadioButton3", "RadioButton4"})
        EXPECT_FALSE(Find<QRadioButton>(name)->isChecked()) << name;
    // No date choice is left at all, a state of its own that must not be read as "all dates".
    EXPECT_EQ(panels_.Criteria().dateCriterion, TDateCriterion::dcNone);
    // A click on the checked choice keeps it.
    Find<QRadioButton>("RadioButton4")->click();
    Find<QRadioButton>("RadioButton4")->click();
    EXPECT_TRUE(Find<QRadioButton>("RadioButton4")->isChecked());

    // Spin buttons: days on the right, months on the left; a text that does not convert shows
    // the conversion error and stays.
    auto* edit = Find<QLineEdit>("Edit5");
    // One day past 12/31/99 carries into month and year, and the year is written with two digits
    // again.
    edit->setText("12/31/99");
    Find<TSpinButton>("SpinButton1")->UpButton()->click();
    EXPECT_EQ(edit->text(), "01/01/00");
    // One month on gives 31 February. February 1997 has 28 days, so the three days over run into
    // March and give 03/03/97.
    edit->setText("01/31/97");
    Find<TSpinButton>("SpinButton3")->UpButton()->click();
    EXPECT_EQ(edit->text(), "03/03/97");
    // The month is read from the first two characters, not up to the slash. A one-digit month
    // therefore yields "1/", which is no number, and the edit is left as it was.
    edit->setText("1/5/97");
    Find<TSpinButton>("SpinButton3")->DownButton()->click();
    EXPECT_EQ(edit->text(), "1/5/97");
    EXPECT_EQ(messages_, QStringList{"'1/' is not a valid integer value"});

    // Reset: all dates, all sizes, the quick list, both range boxes off, today in both edits;
    // the size bounds stay.
    Find<QCheckBox>("CheckBox8")->setChecked(true);
    Find<TSpinEdit>("SpinEdit8")->SetValue(40);
    Find<QPushButton>("BitBtn5")->click();
    EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("RadioButton4")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("RadioButton6")->isChecked());
    // The reset differs from the start state here: the layout starts with the sortable list, the
    // reset switches to the quick one.
    EXPECT_TRUE(Find<QRadioButton>("RadioButton9")->isChecked());
    EXPECT_EQ(edit->text(), "03/10/97");
    EXPECT_TRUE(Find<QCheckBox>("CheckBox8")->isChecked());
    EXPECT_EQ(Find<TSpinEdit>("SpinEdit8")->Value(), 40);
}

TEST_F(SearchPanelsTest, AnUnreadableRangeDateStartsNoSearch)
{
    // Ticking the box also chooses the range, and so the date in Edit5 gets read when the search
    // starts.
    Find<QCheckBox>("CheckBox6")->setChecked(true);
    Find<QLineEdit>("Edit5")->setText("ab/01/97");
    StartOn(spFileFind, RootText());
    EXPECT_EQ(messages_, QStringList{"'ab' is not a valid integer value"});
    EXPECT_EQ(Find<TExtlistView>("ListView2")->RowCount(), 0);
    // The caption must be the start caption again although no walk took place, or the next click
    // would look like a stop.
    EXPECT_EQ(Find<QPushButton>("BitBtn2")->text(), "&Start Searching");
    // An unchecked box and a date the calendar does not know are no errors.
    Find<QLineEdit>("Edit5")->setText("02/30/97");
    messages_.clear();
    StartOn(spFileFind, RootText());
    EXPECT_TRUE(messages_.isEmpty());
    // 02/30/97 reads as 2 March 1997.
    EXPECT_EQ(Captions(Find<TExtlistView>("ListView2")), (QStringList{"one.txt", "three.txt", "two.TXT"}));
}

TEST_F(SearchPanelsTest, ZipSearchListsMatchingMembersOfZipAndLzhArchives)
{
    WriteFile(root_ / "a.txt", "a");
    WriteFile(root_ / "b.dat", "b");
    ASSERT_EQ(std::system(("cd '" + Root() + "' && zip -q sub.dir/pack.zip a.txt b.dat").c_str()), 0);
    for (const char* level : {"level0.lzh", "level1.lzh", "level2.lzh"})
        fs::copy_file(FixturePath(level), root_ / level);
    // Has the right extension but no archive inside. It must add no row and must not end the walk,
    // as the counts below show.
    WriteFile(root_ / "broken.lzh", "not an archive at all");
    // This mask is for the members, not the archives: b.dat is dropped from pack.zip, while
    // archives with other extensions are still opened.
    Find<QLineEdit>("Edit7")->setText("*.txt");
    StartOn(spZipSearch, RootText());
    TExtlistView* list = Find<TExtlistView>("ExtlistView1");
    QStringList archives;
    // Sub-item 3 is the archive's full path. Cutting it to the file name keeps the expected texts
    // free of the test's own folder.
    for (int row = 0; row < list->RowCount(); ++row)
        archives << list->Caption(row) + " " + fs::path(list->SubItem(row, 3).toStdString()).filename().c_str();
    archives.sort();
    // Two members from each of the three LZH files and one from the ZIP make seven rows.
    EXPECT_EQ(archives, (QStringList{"a.txt pack.zip", "docs/guide.txt level0.lzh", "docs/guide.txt level1.lzh",
                                     "docs/guide.txt level2.lzh", "readme.txt level0.lzh", "readme.txt level1.lzh",
                                     "readme.txt level2.lzh"}));
    EXPECT_EQ(status_.PanelText(2), "7 items listed");
    // Double click opens the archive, not the member.
    list->SetCurrentRow(0);
    list->SetRowSelected(0, true);
    emit list->doubleClicked(list->model()->index(0, 0));
    ASSERT_EQ(opened_.size(), 1);
    // Which archive stands in row 0 depends on the order of the walk, so only the extension is
    // checked.
    EXPECT_TRUE(opened_[0].endsWith(".zip") || opened_[0].endsWith(".lzh"));
    // Without the ZIP box no ZIP file is read.
    list->clear();
    Find<QCheckBox>("CheckBox18")->setChecked(false);
    StartOn(spZipSearch, RootText());
    // The seven rows less the one from pack.zip.
    EXPECT_EQ(list->RowCount(), 6);
}

TEST_F(SearchPanelsTest, ImageSearchListsDecodableImagesOfTheCheckedKinds)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((root_ / "red.bmp").string()), "BMP"));
    // Starts with a bitmap's two letters but does not decode, so the extension and the first bytes
    // are not enough to be listed.
    WriteFile(root_ / "fake.bmp", "BM not really");
    WriteFile(root_ / "photo.jpeg", "never a candidate");
    StartOn(spImageSearch, RootText());
    TSearchListBox* list = Find<TSearchListBox>("ListBox2");
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Line(0), RootText() + "/red.bmp");
    EXPECT_EQ(status_.PanelText(2), "1 images listed");
    Find<QCheckBox>("CheckBox2")->setChecked(false);
    StartOn(spImageSearch, RootText());
    // The list still holds the row of the first search. Had bitmaps been searched again, red.bmp
    // would have been added a second time and the count would be 2.
    EXPECT_EQ(list->Count(), 1);
    EXPECT_TRUE(messages_.isEmpty());
    // Clear List on File Find empties the image list too.
    Find<QTabWidget>("PageControl2")->setCurrentIndex(spFileFind);
    Find<QPushButton>("BitBtn3")->click();
    EXPECT_EQ(list->Count(), 0);
}

// Draws one row of a picture of the size given into a white image, with a black brush.
QImage DrawRow(int width, int height)
{
    QImage target(400, 36, QImage::Format_RGB32);
    target.fill(Qt::white);
    QImage bitmap;
    if (width > 0 && height > 0) {
        bitmap = QImage(width, height, QImage::Format_RGB32);
        bitmap.fill(QColor(0, 0, 255));
        // A frame is as wide as the picture is high, so this marks the bottom-left pixel of each:
        // for 60 by 20 at x 0, 20 and 40.
        for (int x = 0; x < width; x += height)
            bitmap.setPixel(x, height - 1, qRgb(0, 255, 0));  // the transparent colour of each frame
    }
    QPainter painter(&target);
    painter.setBrush(Qt::yellow);
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    DrawThumbnailRow(painter, QRect(0, 0, 400, 36), 36, "name", width >= 0 ? &bitmap : nullptr, palette);
    return target;
}

TEST(SearchThumbnails, GeometryFollowsThePictureSize)
{
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb face = qRgb(192, 192, 192);
    const QRgb yellow = qRgb(255, 255, 0);
    {
        // 16 by 16: one button from (2, 2), 33 square, the frame at offset 8.
        const QImage row = DrawRow(16, 16);
        // The offset centres the frame in its button: (33 - 16) / 2 is 8 in whole numbers. The top
        // row is skipped and the one below it read.
        EXPECT_EQ(row.pixel(2 + 8, 2 + 8 + 1), blue);
        EXPECT_EQ(row.pixel(2 + 8, 2 + 8 + 15), face);  // the bottom-left colour is transparent
        EXPECT_EQ(row.pixel(2 + 7, 2 + 8), face);
        EXPECT_EQ(row.pixel(2 + 36 + 8, 10), yellow);  // no second button
    }
    {
        // 32 by 16 and 60 by 20: two buttons, the second IH to the right.
        EXPECT_EQ(DrawRow(32, 16).pixel(2 + 36 + 8, 2 + 8 + 1), blue);
        const QImage row = DrawRow(60, 20);
        // The picture holds three frames of 20, of which two get a button. The offset for this
        // size is 6.
        const int offset = (33 - 20) / 2;
        EXPECT_EQ(row.pixel(2 + 36 + offset, 2 + offset + 1), blue);
        EXPECT_EQ(row.pixel(2 + 72 + offset + 2, 2 + offset + 18), yellow);  // no third frame (below the text)
    }
    {
        // 50 by 20: unscaled at (2, 0).
        const QImage row = DrawRow(50, 20);
        // 50 is no multiple of 20, so there are no frames. The picture covers x 2 to 51 and y 0 to
        // 19, and the pixels just past each edge must still show the brush.
        EXPECT_EQ(row.pixel(2, 0), blue);
        EXPECT_EQ(row.pixel(51, 19), blue);
        EXPECT_EQ(row.pixel(52, 19), yellow);
        EXPECT_EQ(row.pixel(51, 20), yellow);
    }
    {
        // 100 by 100: stretched to 72 by 34.
        const QImage row = DrawRow(100, 100);
        // Square like a single frame, but too large for a button, so it is stretched: x 2 to 73
        // and y 0 to 33.
        EXPECT_EQ(row.pixel(2, 0), blue);
        EXPECT_EQ(row.pixel(73, 33), blue);
        EXPECT_EQ(row.pixel(74, 20), yellow);
        EXPECT_EQ(row.pixel(40, 34), yellow);
    }
    {
        // No picture, or one without width or height: "INVALID" in the text colour.
        for (const QImage& row : {DrawRow(-1, -1), DrawRow(0, 0)}) {
            bool dark = false;
            // The yellow ground has a grey value of 215, so a pixel under 100 in this area can
            // come only from the letters.
            for (int x = 2; x < 60; ++x)
                for (int y = 2; y < 16; ++y)
                    dark = dark || qGray(row.pixel(x, y)) < 100;
            EXPECT_TRUE(dark);
        }
    }
}

}  // namespace

namespace {

TEST_F(SearchPanelsTest, StopDuringALargeFileEndsTheWalkBeforeTheSubdirectories)
{
    // The sparse file's blocks take a while to read; the click comes between two of them.
    {
        std::ofstream sparse(root_ / "big.dat", std::ios::binary);
        // Seeking to 2^30 - 1 and writing one byte makes a file of exactly 1 GiB that takes hardly
        // any disk space where sparse files are supported. The block around it closes the stream,
        // so the full length is there before the search.
        sparse.seekp((std::int64_t{1} << 30) - 1);
        sparse.put('x');
    }
    Find<QLineEdit>("Edit2")->setText("Needle");
    Find<QLineEdit>("Edit4")->setText("big.dat");
    // Matches both the mask and the text, so a walk that went on after the stop would list it. The
    // empty list at the end rests on this file.
    WriteFile(root_ / "sub.dir" / "big.dat", "Needle");
    QPushButton* button = Find<QPushButton>("BitBtn2");
    bool clickedWhileRunning = false;
    // Queued before the search, it can fire only when events are next handled. StartOn does not
    // return until the walk ends, so that has to happen inside the walk.
    QTimer::singleShot(0, button, [&] {
        // Records that the click really came during a search; a click at rest would start one
        // instead and the test would prove nothing.
        clickedWhileRunning = button->text() == "&Stop Search";
        // A new search text while a file is read: that file keeps its scanner to its end.
        Find<QLineEdit>("Edit2")->setText("Other");
        button->click();
    });
    StartOn(spWordFind, RootText());
    EXPECT_TRUE(clickedWhileRunning);
    EXPECT_EQ(button->text(), "&Start Searching");
    EXPECT_EQ(Find<TExtlistView>("ListView1")->RowCount(), 0);
    // A stopped search ends with the same closing text as a finished one.
    EXPECT_TRUE(status_.PanelText(2).startsWith("Complete! Time elapsed: "));
}

}  // namespace

TEST_F(SearchPanelsTest, WordFindRowsShowTheOpenedFilesDateAndSizeWithAndWithoutCriteria)
{
    Find<QLineEdit>("Edit2")->setText("Needle");
    TExtlistView* view = Find<TExtlistView>("ListView1");
    // Every date (the walk leaves the stat to Word Find), then last week (the walk's stat tests it).
    for (const char* dates : {"RadioButton1", "RadioButton3"}) {
        SCOPED_TRACE(dates);
        Find<QRadioButton>(dates)->setChecked(true);
        view->clear();
        StartOn(spWordFind, RootText());
        int row = 0;
        while (row < view->RowCount() && view->Caption(row) != "one.txt")
            ++row;
        // Ends the test when one.txt was not found, since the row index would then point past the
        // last row.
        ASSERT_LT(row, view->RowCount());
        ASSERT_EQ(view->Caption(row), "one.txt");
        EXPECT_EQ(view->SubItem(row, 0), "5001");
        EXPECT_EQ(view->SubItem(row, 1), "03-10-97 12:00");
        EXPECT_EQ(view->SubItem(row, 2), "5006");
    }
}

TEST(SearchListBox, KeepsEachLineAndItsFileNameAcrossTheStore)
{
    TSearchListBox list;
    struct TRow {
        const char* name;
        QString line;
        QString fileName;
    };
    // Long enough to outgrow one chunk of the list's store by itself.
    const QString longName = QStringLiteral("/long/") + QString(70000, QLatin1Char('y'));
    std::vector<TRow> rows{
        {"parts, the name first", QStringLiteral("/a/b.txt  <01-02-03 04:05 6>"), QStringLiteral("/a/b.txt")},
        {"the line is the name", QStringLiteral("/c/d.txt"), QStringLiteral("/c/d.txt")},
        {"a name apart from the line", QStringLiteral("shown text"), QStringLiteral("/e/f.txt")},
        {"longer than a chunk", longName + QStringLiteral("  <x>"), longName},
        {"empty", QString(), QString()},
        {"a name the line starts with", QStringLiteral("/g/h.txt  <1>"), QStringLiteral("/g/h.txt")},
        {"Latin-1 beyond ASCII", QStringLiteral("/caf\u00e9/\u00fc.txt  <2>"), QStringLiteral("/caf\u00e9/\u00fc.txt")},
        {"beyond Latin-1", QStringLiteral("\u0416\u8a9e line"), QStringLiteral("/\u0416/\u8a9e.txt")},
    };
    // The number is how much of the joined parts is the file name: 3 for "/a/" and 5 for "b.txt".
    list.AddLine({u"/a/", u"b.txt", u"  <", u"01-02-03 04:05", u" ", u"6", u">"}, 8);
    list.AddLine(QStringLiteral("/c/d.txt"));
    list.AddLine(QStringLiteral("shown text"), QStringLiteral("/e/f.txt"));
    list.AddLine({longName, u"  <x>"}, longName.size());
    list.AddLine(QString());
    list.AddLine(QStringLiteral("/g/h.txt  <1>"), QStringLiteral("/g/h.txt"));
    // The length counts characters, not bytes: 6 and 5 make 11, although the same name takes 13
    // bytes in UTF-8.
    list.AddLine({u"/caf\u00e9/", u"\u00fc.txt", u"  <2>"}, 11);
    list.AddLine(QStringLiteral("\u0416\u8a9e line"), QStringLiteral("/\u0416/\u8a9e.txt"));
    // Enough short lines to run over many chunks, so that rows on both sides of a chunk's end get
    // checked.
    for (int i = 0; i < 20000; ++i) {
        const QString name = QStringLiteral("/many/") + QString::number(i);
        rows.push_back({"many", name + QStringLiteral(" <>"), name});
        // The views point into name, which is gone at the end of this turn. The list must have
        // copied the text by then, as the comparison comes after the loop.
        list.AddLine({QStringView(name), u" <>"}, name.size());
    }
    ASSERT_EQ(list.Count(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        SCOPED_TRACE(i);
        EXPECT_EQ(list.Line(static_cast<int>(i)), rows[i].line);
        EXPECT_EQ(list.FileName(static_cast<int>(i)), rows[i].fileName);
    }
    // An index outside the list, below or above, gives an empty text.
    EXPECT_EQ(list.Line(-1), QString());
    EXPECT_EQ(list.FileName(static_cast<int>(rows.size())), QString());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // After a clear, rows count from 0 again, and a line added without a name is its own file
    // name.
    list.AddLine(QStringLiteral("again"));
    EXPECT_EQ(list.FileName(0), QStringLiteral("again"));
}
