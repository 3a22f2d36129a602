/*
 * Runs GoogleTest tests that need a QApplication, offscreen unless the environment names a
 * platform.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("TZ", "UTC", 1);
    setenv("LANG", "C.UTF-8", 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // On Unix the QApplication constructor sets the environment's locale, so this must come after
    // it.
    std::setlocale(LC_ALL, "C");
    return RUN_ALL_TESTS();
}
