#include <gtest/gtest.h>
TEST(MainFormBuild, Compiles) {}
