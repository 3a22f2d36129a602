// Construction, metrics, the scroll model, painting and the services for descendants.
#include "MemoryViewer_test.h"
#include "ViewerTestForm_test.h"

#include <gtest/gtest.h>

TEST(BaseViewer, StartsEmptyWithDefaults)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    EXPECT_EQ(v.GetLineCount(), 0);
    EXPECT_TRUE(v.ExpandTabs());
    EXPECT_EQ(v.TabSize(), 8);
    EXPECT_TRUE(v.ShowBookmarks());
    EXPECT_TRUE(v.ShowCaret());
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(v.GetMarker(n).Line, -1);
}
