// Script lists: the items of an archive, their labels and pictures, and starting and stopping
// scripts by touching them.
#include "ui/UICUtil/ResourcesTesting.h"

#include "app/ClassRegistrations.h"
#include "commands/CMDI/CMsgCMDOutput.h"
#include "support/ImageStreams.h"
#include "ui/UICUtil/CUIModelFileContainer.h"
#include "ui/UIF/IUIFTextProvider.h"

using namespace resources_testing;
using UICUtil::CUIModelFileContainer;

namespace {

// Packs four scripts and one picture into an archive, opens a list model on it and drives that
// model through its value, as a touch would. The list lives on the UI worker, so each access goes
// through ui.run, and results are read back as item labels. The script waits 600000 ms, so it
// keeps running until a test stops it and the running state can be observed. Starting, output and
// stopping pass through messages, hence the flush after a touch and the polling where a script
// ends.
const std::string kWaitScript =
    "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element TYPE=\"CCmdWait\">"
    "<TimeoutMs>600000</TimeoutMs></Element></Commands></CCmdComposite></OBJECT>";

class FileContainerTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        MAIN::registerClasses();
        zip("scripts.zip", {{"a.xml", kWaitScript}, {"b.tch.xml", kWaitScript}, {"bad.xml", "no script"},
                            {"c.xml", kWaitScript}, {"c.png", bytesOf(image_streams::pngRGBA(1, 1, {9, 9, 9, 255}))}});
        ui.run([&] {
            // The pattern takes four of the five members; c.png is no item of its own and only
            // serves as the picture of c.xml.
            list = new CUIModelFileContainer("scripts.zip", "*.xml");
            list->addRef();
        });
    }
    void TearDown() override
    {
        // The reference taken in SetUp is given back on the same worker, before the base class
        // takes the environment down.
        ui.run([&] { list->release(); });
        ResourceTest::TearDown();
    }
    std::string label(int index)
    {
        std::string text;
        ui.run([&] { text = list->getItemModel(float(index))->getValueTextProvider()->getText(); });
        return text;
    }
    void touch(float value)
    {
        ui.run([&] { list->setValue(value); });
        // What setValue queued has to be handled before the next label is read.
        ui.flush();
    }

    CUIModelFileContainer* list = nullptr;
};

}  // namespace

TEST_F(FileContainerTest, ItemsAreTheMatchingMembersWithTheirLabelsAndPictures)
{
    ASSERT_EQ(list->getCount(), 4u);
    EXPECT_EQ(label(0), "a.xml");
    EXPECT_EQ(label(1), "b.tch");  // cut by four wherever ".tch" stands
    ui.run([&] {
        EXPECT_EQ(list->getItemModel(0.0f)->getBitmapProvider(), nullptr);
        EXPECT_NE(list->getItemModel(3.0f)->getBitmapProvider(), nullptr);  // c.png beside c.xml
        // Items are 0 to 3, so 4 is the first index without a model.
        EXPECT_EQ(list->getItemModel(4.0f), nullptr);
        // The lookup by name ignores case, while the selected path keeps the member's own
        // spelling.
        EXPECT_TRUE(list->selectByName("C.XML"));
        EXPECT_FALSE(list->selectByName("d.xml"));
        EXPECT_EQ(list->getSelectedPath(), "scripts.zip|c.xml");
        EXPECT_FALSE(list->getSelectedFile()->isActive());  // selected, not started
        // A value past the last item is stored as it is but selects no file, so the model of the
        // selected file hides and the start/stop model is off and disabled.
        list->setValue(7.0f);
        EXPECT_EQ(list->getValue(), 7.0f);
        EXPECT_FALSE(list->getModelSelectedFile(true)->isVisible());
        EXPECT_EQ(list->getModelStartStopScript()->getValue(), 0.0f);
        EXPECT_FALSE(list->getModelStartStopScript()->isEnabled());
        // A new pattern rebuilds the list and drops the selection, which reads as -1.
        list->setPattern("a*");
        EXPECT_EQ(list->getCount(), 1u);
        EXPECT_EQ(list->getValue(), -1.0f);
    });
    EXPECT_EQ(label(0), "a.xml");
}

TEST_F(FileContainerTest, TouchingStartsAScriptLocksTheSelectionAndTouchingAgainStopsIt)
{
    // Without this a touch only selects, as in the test above.
    ui.run([&] { list->setRunOnSelect(); });
    touch(0.0f);
    EXPECT_EQ(label(0), "a.xml: Running. Press to stop");
    touch(1.0f);  // locked while a.xml runs
    EXPECT_EQ(list->getValue(), 0.0f);
    EXPECT_EQ(label(1), "b.tch");
    ui.run([&] {
        EXPECT_EQ(list->getModelStartStopScript()->getValue(), 1.0f);
        CMDI::CMsgCMDOutput::CMsgCMDOutputSender output;
        // Output carries a session id. Only the text sent with the selected script's id may reach
        // its label, so this one must leave no trace.
        output.send(std::int32_t{-12345}, std::string("another script"));
        output.send(std::int32_t(list->getSelectedFile()->getSessionId()), std::string("step 3"));
    });
    ui.flush();
    EXPECT_EQ(label(0), "a.xml: step 3");
    touch(0.0f);  // "$abort": the script has no such variable and ends
    // The script does not end within the touch itself, so the label is polled until the status
    // text is gone.
    ASSERT_TRUE(testing_support::eventually([&] { return label(0) == "a.xml"; }));
    // With a.xml ended the selection is free again. A member that is no script keeps its load
    // error in the label and never becomes active.
    touch(2.0f);
    EXPECT_EQ(label(2), "bad.xml: Failed to Load: scripts.zip|bad.xml");
    ui.run([&] { EXPECT_FALSE(list->getItemModel(2.0f)->isActive()); });
    // The start/stop model drives the selected item.
    ui.run([&] { list->selectByName("b.tch.xml"); });
    ui.run([&] { list->getModelStartStopScript()->setValue(1.0f); });
    // While the script runs, the label starts with the full member name; the shortened "b.tch"
    // comes back when it has stopped.
    EXPECT_EQ(label(1), "b.tch.xml: Running. Press to stop");
    ui.run([&] { list->getModelStartStopScript()->setValue(1.0f); });  // the current value: nothing
    ui.run([&] { list->getModelStartStopScript()->setValue(0.0f); });
    ASSERT_TRUE(testing_support::eventually([&] { return label(1) == "b.tch"; }));
}
