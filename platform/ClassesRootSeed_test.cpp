/*
 * Seeds a settings store inside a TScopedConfigHome and reads the results back through the
 * registry functions. The tests call SeedUnmarkedClassesRoot because SeedClassesRoot remembers the
 * store it last saw and would skip the second look that the deletion check needs.
 */
#include "ClassesRootSeed.h"

#include "Registry.h"
#include "ScopedConfigHome.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

namespace {

std::optional<QString> Value(const QString& key, const QString& name)
{
    return RegReadValue(TRegRoot::ClassesRoot, key, name);
}

}  // namespace

TEST(ClassesRootSeed, FillsTheClassesRootOnceFromTheMimeDatabase)
{
    TScopedConfigHome config;
    ASSERT_TRUE(config.IsValid());
    const QMimeType pdf = QMimeDatabase().mimeTypeForName(QStringLiteral("application/pdf"));
    ASSERT_TRUE(pdf.isValid());
    // The user's own value stays.
    RegWriteValue(TRegRoot::ClassesRoot, QStringLiteral(".txt"), QStringLiteral("Content Type"),
                  QStringLiteral("text/x-mine"));
    SeedUnmarkedClassesRoot();
    EXPECT_EQ(Value(QStringLiteral(".pdf"), QString()), QStringLiteral("application/pdf"));
    EXPECT_EQ(Value(QStringLiteral(".pdf"), QStringLiteral("Content Type")), QStringLiteral("application/pdf"));
    // Compared with the database's own description, since the wording depends on the installed
    // database and the language.
    EXPECT_EQ(Value(QStringLiteral("application/pdf"), QString()), pdf.comment());
    EXPECT_EQ(Value(QStringLiteral(".txt"), QStringLiteral("Content Type")), QStringLiteral("text/x-mine"));
    // Absence is judged for each value, not for the key: .txt already existed, yet its missing
    // unnamed value was filled in.
    EXPECT_EQ(Value(QStringLiteral(".txt"), QString()), QStringLiteral("text/plain"));
    EXPECT_TRUE(Value(QString(), kClassesRootSeedMarker).has_value());

    // A key the user deletes does not come back.
    ASSERT_TRUE(RegDeleteKey(TRegRoot::ClassesRoot, QStringLiteral(".pdf")));
    // The first call left the marker, so this one returns before it writes anything.
    SeedUnmarkedClassesRoot();
    EXPECT_FALSE(RegKeyExists(TRegRoot::ClassesRoot, QStringLiteral(".pdf")));
}

TEST(ClassesRootSeed, AStoreWithTheMarkerIsLeftAsItIs)
{
    TScopedConfigHome config;
    ASSERT_TRUE(config.IsValid());
    RegWriteValue(TRegRoot::ClassesRoot, QString(), kClassesRootSeedMarker, QStringLiteral("1"));
    SeedUnmarkedClassesRoot();
    EXPECT_FALSE(RegKeyExists(TRegRoot::ClassesRoot, QStringLiteral(".pdf")));
    EXPECT_EQ(RegSubKeyNames(TRegRoot::ClassesRoot, QString()), QStringList());
}
