// The base of the sewing control's actions and the advisor's window interface: connect
// without a message bus, the one advisor window factory, and createWindow without it.
#include <gtest/gtest.h>

#include "support/ScopedOSService.h"
#include "support/TraceLineCollector.h"
#include "ui/UICSew/CUIActionSewControl.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewOrvissa.h"
#include "ui/UICSew/IUICSewWinOrvissa.h"
#include "ui/UICSew/TraceChannel.h"

namespace {

using UICSew::IUICSewWinOrvissa;

// Checks that an action's connect fails when no message bus can be had, and that an advisor window
// comes only from a registered factory. Minimal subclasses fill in just the pure parts, so the
// behaviour under test is that of the bases. The fixture sends trace lines to a collector, which
// lets the tests compare the exact error text, and removes a factory that is still registered so
// that the next test starts with none.
class Action : public UICSew::CUIActionSewControl {
public:
    using CUIActionSewControl::CUIActionSewControl;
    using CUIActionSewControl::execute;
    void execute(float) override {}
};

class Window : public IUICSewWinOrvissa {
public:
    using IUICSewWinOrvissa::IUICSewWinOrvissa;
    IContent* createContent() override { return nullptr; }
};

class Factory : public IUICSewWinOrvissa::IFactory {
public:
    IUICSewWinOrvissa* create(UICSew::CUICSewOrvissa* advisor) override { return new Window(advisor); }
};

class SewActionBaseTest : public testing::Test {
protected:
    void SetUp() override { TCSI::setTraceController(&lines); }
    void TearDown() override
    {
        TCSI::setTraceController(nullptr);
        // deleteFactory dies when none is registered, so it is asked first. A failed ASSERT can
        // leave the test with the factory still set.
        if (IUICSewWinOrvissa::hasFactory()) IUICSewWinOrvissa::deleteFactory();
    }
    ScopedOSService service;
    testing_support::TraceLineCollector lines;
};

TEST_F(SewActionBaseTest, ConnectFailsWithoutTheMessageBus)
{
    UICSew::CUICSewControl control(nullptr);
    auto* action = new Action(&control);
    EXPECT_TRUE(action->create());
    EXPECT_EQ(action->getRefCount(), 1);
    EXPECT_FALSE(action->connect());
    EXPECT_EQ(lines.texts("UICSew"), std::vector<std::string>{"CUIActionSewControl: no MSBI::IMsgBusMGR available!"});
    // The action is made with new and holds one reference after create; the test gives it up with
    // terminate, not delete.
    action->terminate();
    EXPECT_DEATH(Action(nullptr), "");
}

TEST_F(SewActionBaseTest, OneAdvisorWindowFactoryAndNoWindowWithoutIt)
{
    UICSew::CUICSewControl control(nullptr);
    UICSew::CUICSewOrvissa advisor(&control);
    EXPECT_EQ(IUICSewWinOrvissa::createWindow(&advisor), nullptr);
    EXPECT_EQ(lines.texts("UICSew"), std::vector<std::string>{"IUICSewWinOrvissa: no advisor window factory registered"});
    // Sets the flag that the failed show further down must clear again.
    advisor.ensureLoaded();
    EXPECT_TRUE(advisor.isTimersBound());
    IUICSewWinOrvissa::setFactory(new Factory);
    IUICSewWinOrvissa* window = IUICSewWinOrvissa::createWindow(&advisor);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getAdvisor(), &advisor);
    // Not open: close answers 0; a show without content opens nothing.
    EXPECT_EQ(window->closeWindow(), 0);
    EXPECT_EQ(window->show(), 0);
    EXPECT_FALSE(advisor.isTimersBound());
    EXPECT_FALSE(IUICSewWinOrvissa::isOpen());
    delete window;
    // Registering a second factory dies; the first has to be deleted before another can be set.
    EXPECT_DEATH(IUICSewWinOrvissa::setFactory(new Factory), "");
    IUICSewWinOrvissa::deleteFactory();
    EXPECT_FALSE(IUICSewWinOrvissa::hasFactory());
    EXPECT_DEATH(IUICSewWinOrvissa::deleteFactory(), "");
}

}  // namespace
