// In a program of its own: the desktop's MIME database is read once a process, and here it must
// include the user's own types from the start.
#include "ClassesRootSeed.h"

#include "Registry.h"
#include "ScopedConfigHome.h"
#include "TestFiles.h"

#include <QMimeDatabase>

#include <filesystem>

#include <gtest/gtest.h>

TEST(ClassesRootSeedUserTypes, NamesNoKeyCanHaveAreLeftOutAndTheRestIsSeeded)
{
    // The user's own MIME package, as a desktop's editor of file types would install it.
    const std::filesystem::path dataHome = TestTempDir("data");
    std::filesystem::create_directories(dataHome / "mime" / "packages");
    std::filesystem::copy_file(ORBELANE_SOURCE_DIR "/tests/fixtures/mime/control_names.xml",
                               dataHome / "mime" / "packages" / "orbelane-test.xml",
                               std::filesystem::copy_options::overwrite_existing);
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataHome.string()));
    ASSERT_TRUE(QMimeDatabase().mimeTypeForName(QStringLiteral("application/x-orbelane-plain")).isValid());

    TScopedConfigHome config;
    ASSERT_TRUE(config.IsValid());
    EXPECT_NO_THROW(SeedUnmarkedClassesRoot());
    EXPECT_TRUE(RegReadValue(TRegRoot::ClassesRoot, QString(), kClassesRootSeedMarker).has_value());
    EXPECT_EQ(RegReadValue(TRegRoot::ClassesRoot, QStringLiteral(".orbplain"), QStringLiteral("Content Type")),
              QStringLiteral("application/x-orbelane-plain"));
    EXPECT_EQ(RegReadValue(TRegRoot::ClassesRoot, QStringLiteral("application/x-orbelane-plain"), QString()),
              QStringLiteral("Plain"));
    EXPECT_EQ(RegReadValue(TRegRoot::ClassesRoot, QStringLiteral(".pdf"), QString()),
              QStringLiteral("application/pdf"));
    EXPECT_FALSE(RegKeyExists(TRegRoot::ClassesRoot, QStringLiteral(".orbtab")));
    EXPECT_FALSE(RegKeyExists(TRegRoot::ClassesRoot, QStringLiteral("application/x-orbelane-suffix")));
}
