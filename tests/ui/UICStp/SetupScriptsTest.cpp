// The setup's script list: the scripts of an archive, started by touching one and stopped by
// touching it again.
#include "ui/UICUtil/ResourcesTesting.h"

#include "app/ClassRegistrations.h"
#include "support/ThreadTesting.h"
#include "ui/UICStp/CUICStpWinSetup.h"
#include "ui/UICUtil/CUIModelFileContainer.h"
#include "ui/UIF/IUIFTextProvider.h"

using namespace resources_testing;

namespace {

// One wait of 600000 ms, ten minutes, is far longer than the test runs, so the script cannot end
// by itself and the label can only fall back through the second touch.
const std::string kWaitScript =
    "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element TYPE=\"CCmdWait\">"
    "<TimeoutMs>600000</TimeoutMs></Element></Commands></CCmdComposite></OBJECT>";

class SetupScriptsTest : public ResourceTest {};

}  // namespace

TEST_F(SetupScriptsTest, TouchingAScriptOfTheArchiveRunsItAndTouchingItAgainStopsIt)
{
    MAIN::registerClasses();
    // The text file is there to be left out: two files go into the archive, and the list must
    // count one.
    zip("testscripts.zip", {{"readme.txt", "not a script"}, {"wait.xml", kWaitScript}});
    UICUtil::CUIModelFileContainer* list = nullptr;
    ui.run([&] {
        list = UICStp::CUICStpWinSetup::createModelScripts("testscripts.zip");
        // The test's own reference keeps the list alive between the separate runs on the window
        // thread, until the release at the end.
        list->addRef();
    });
    auto label = [&] {
        std::string text;
        ui.run([&] { text = list->getItemModel(0.0f)->getValueTextProvider()->getText(); });
        return text;
    };
    ASSERT_EQ(list->getCount(), 1u);
    EXPECT_EQ(label(), "wait.xml");
    ui.run([&] { list->setValue(0.0f); });
    ui.flush();
    EXPECT_EQ(label(), "wait.xml: Running. Press to stop");
    ui.run([&] { list->setValue(0.0f); });
    ui.flush();
    // The stop may finish after the flush, so the label is polled.
    EXPECT_TRUE(testing_support::eventually([&] { return label() == "wait.xml"; }));
    ui.run([&] { list->release(); });
}
