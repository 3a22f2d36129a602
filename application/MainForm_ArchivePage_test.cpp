// The archive page's listing pumps messages once an entry: what the user does meanwhile
// (closing the page, opening another archive, closing the window) leaves the listing whole.
#include "MainForm_Pages_test.h"

#include "ExtListView.h"
#include "OvcFileViewer.h"
#include "ZipMemberRows.h"

#include "ArchiveFixtures.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Receives an event posted to itself and posts the next one, so that every pump of the
// event loop delivers exactly one: a record of when the window got to run something.
class TPumpProbe : public QObject {
public:
    explicit TPumpProbe(std::function<bool()> onPump) : onPump_(std::move(onPump)) { Post(); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != kProbeEvent)
            return QObject::event(event);
        if (onPump_())
            Post();
        return true;
    }

private:
    static constexpr QEvent::Type kProbeEvent = static_cast<QEvent::Type>(QEvent::User + 71);
    void Post() { QCoreApplication::postEvent(this, new QEvent(kProbeEvent)); }
    std::function<bool()> onPump_;
};

class ArchivePageTest : public PagesTest {
protected:
    TExtlistView& Store() { return *Form().findChild<TExtlistView*>(QStringLiteral("ListView3")); }
    // The page's list while it is being filled: none yet, or still hidden.
    bool Listing(int page)
    {
        if (Pages().PageCount() <= page)
            return true;
        const auto lists = Views<TExtlistView>(Pages().Page(page));
        return lists.isEmpty() || lists[0]->isHidden();
    }
    // The rows ListView3 has after each entry of the archive, folder entries included.
    static std::vector<int> RowsAfterEachEntry(const std::string& path)
    {
        TExtlistView scratch;
        TZipFileReader reader;
        std::vector<int> rows;
        reader.OnReadFile = [&](const ZipFile& entry) {
            AddZipMemberRow(scratch, entry, TZipRowTarget::ArchivePage);
            rows.push_back(scratch.RowCount());
        };
        reader.SetFileName(path);
        return rows;
    }
};

TEST_F(ArchivePageTest, TheListsColumnsShowWhatTheFirstRowsHoldWithinThePage)
{
    TMainForm& form = Form();
    form.resize(640, 480);
    form.OpenFilePage(vkArchive, QString::fromStdString(FixturePath("r.zip")), 0, 0);
    const auto lists = Views<TExtlistView>(ActivePage());
    ASSERT_EQ(lists.size(), 1);
    TExtlistView& list = *lists[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.isVisible() && list.model()->rowCount() == 5; }));
    QCoreApplication::processEvents();
    const QFontMetrics metrics = list.fontMetrics();
    int total = 0;
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        total += list.columnWidth(column);
        EXPECT_GT(list.columnWidth(column), metrics.horizontalAdvance(list.HeaderText(column)));
        // The sizes and the date-time show whole; the archive's name of 140 letters is cut.
        if (column == 0 || column == 4)
            continue;
        for (int row = 0; row < list.RowCount(); ++row) {
            const QString cell = column == 0 ? list.Caption(row) : list.SubItem(row, column - 1);
            EXPECT_GT(list.columnWidth(column), metrics.horizontalAdvance(cell)) << cell.toStdString();
        }
    }
    EXPECT_LE(total, list.viewport()->width());
}

TEST_F(ArchivePageTest, EveryEntryLetsTheWindowRunWhatIsPending)
{
    TMainForm& form = Form();
    const std::vector<int> expected = RowsAfterEachEntry(FixturePath("r.zip"));
    ASSERT_EQ(expected.size(), 8u);  // five files and three folders
    ASSERT_EQ(expected.back(), 5);
    std::vector<int> seen;
    TPumpProbe probe([&] {
        if (!Listing(1))
            return false;
        seen.push_back(Store().RowCount());
        return true;
    });
    form.OpenFilePage(vkArchive, QString::fromStdString(FixturePath("r.zip")), 0, 0);
    // One delivery after each entry, also after the folders' that add no row; any before the
    // listing starts see the store still empty.
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector<int>(seen.end() - static_cast<std::ptrdiff_t>(expected.size()), seen.end()), expected);
    EXPECT_EQ(Panel(0), QStringLiteral("5 entries"));
    auto* list = qobject_cast<TExtlistView*>(ShownView(ActivePage()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 5);
    EXPECT_EQ(list->Caption(4), QStringLiteral("a.txt"));
}

TEST_F(ArchivePageTest, APageClosedAndAnotherArchiveOpenedDuringTheListing)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    int pumps = 0;
    TPumpProbe probe([&] {
        if (!Listing(2))
            return false;
        if (Store().RowCount() == 0)
            return true;
        ++pumps;
        if (pumps == 1) {
            // The page being listed goes away, then another archive is opened meanwhile.
            delete Pages().Page(2);
            form.OpenFilePage(vkArchive, Fixture("three.zip"), 0, 0);
            return false;
        }
        return true;
    });
    form.OpenFilePage(vkArchive, QString::fromStdString(FixturePath("r.zip")), 0, 0);
    EXPECT_EQ(pumps, 1);
    ASSERT_EQ(Pages().PageCount(), 3);
    EXPECT_EQ(form.PageFileName(2), Fixture("three.zip"));
    auto* list = qobject_cast<TExtlistView*>(ShownView(Pages().Page(2)));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 3);
    EXPECT_EQ(Panel(0), QStringLiteral("3 entries"));
    // The closed page's listing read on to the end; its rows stay until the next listing.
    EXPECT_EQ(Store().RowCount(), 5);
    form.OpenFilePage(vkArchive, CopyAs("three.zip", QStringLiteral("again.zip")), 0, 0);
    EXPECT_EQ(Panel(0), QStringLiteral("3 entries"));
    EXPECT_EQ(Store().RowCount(), 3);
}

TEST_F(ArchivePageTest, TheWindowClosedDuringTheListing)
{
    TMainForm& form = Form();
    bool closed = false;
    TPumpProbe probe([&] {
        if (!Listing(1))
            return false;
        if (Store().RowCount() == 0)
            return true;
        closed = form.close();
        return false;
    });
    form.OpenFilePage(vkArchive, QString::fromStdString(FixturePath("r.zip")), 0, 0);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Store().RowCount(), 5);
}

TEST_F(ArchivePageTest, AViewChosenDuringTheListingStaysTheOneShown)
{
    TMainForm& form = Form();
    const QString zip = QString::fromStdString(FixturePath("r.zip"));
    form.OpenFileInMode(zip, vkHex, 0, 0);
    // Default View lists the archive on the visible page; the user picks Hex View meanwhile.
    bool switched = false;
    TPumpProbe probe([&] {
        if (switched || Store().RowCount() == 0)
            return !switched;
        switched = true;
        form.HexView1Click();
        return false;
    });
    form.DefaultView1Click();
    ASSERT_TRUE(switched);
    EXPECT_NE(qobject_cast<TOvcFileViewer*>(ShownView(ActivePage())), nullptr);
    EXPECT_EQ(form.GetPageState(ActivePage()).kind, vkHex);
    // The list that was built meanwhile is shown by the switch back.
    form.DefaultView1Click();
    auto* list = qobject_cast<TExtlistView*>(ShownView(ActivePage()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 5);
}

}  // namespace
