// While the window thread runs, the stitch views belong to it: a look-up from another thread is
// a failed check.
#include "ui/UITesting.h"

#include "ui/UICSew/CUICSewStitchView.h"

namespace {

class StitchViewThreadTest : public ui_testing::WindowThreadTest {
protected:
    void TearDown() override
    {
        onWindowThread([] { UICSew::CUICSewStitchView::resetViews(); });
        WindowThreadTest::TearDown();
    }
};

TEST_F(StitchViewThreadTest, WhileTheWindowThreadRunsTheViewsAreUsedOnItOnly)
{
    UICSew::CUICSewStitchView* view = nullptr;
    onWindowThread([&] {
        view = UICSew::CUICSewStitchView::getOrCreate("EditorView");
        EXPECT_EQ(UICSew::CUICSewStitchView::find("EditorView"), view);
    });
    EXPECT_NE(view, nullptr);
    EXPECT_DEATH(UICSew::CUICSewStitchView::find("EditorView"), "");
}

}  // namespace
