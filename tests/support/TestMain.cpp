#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests compare texts and dates: they must not depend on the caller's locale or zone.
    setenv("TZ", "UTC", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
