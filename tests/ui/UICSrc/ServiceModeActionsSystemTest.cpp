// The service screens' mode actions in the running system: their bus requests take the
// machine controller into the service and production-test sub-modes.
#include "machine/MachineTesting.h"

#include "ui/UICSrc/CUIActionSrc.h"

using namespace machine_testing;

namespace {

class ServiceModeActionsSystemTest : public MachineSystemTest {};

}  // namespace

TEST_F(ServiceModeActionsSystemTest, TheModeActionsTakeTheMachineIntoTheirSubModes)
{
    auto& journal = makeOn<ModeJournal>(tst);
    Worker ums = worker("UMS");
    makeOn<ScriptedDrive>(ums);
    start();
    ASSERT_EQ(journal.waitForMore(0, 1), (std::vector<std::string>{"changed 0,0"}));
    struct Case {
        UICSrc::CUIActionSrc* action;
        const char* mode;
    };
    for (const Case& c : {Case{new UICSrc::CUIActionSrcMode(110), "changed 2,110"}, Case{new UICSrc::CUIActionPTMode(83), "changed 4,83"}}) {
        SCOPED_TRACE(c.mode);
        const std::size_t from = journal.size();
        tst.run([&] {
            ASSERT_TRUE(c.action->create());
            EXPECT_TRUE(c.action->connect());
            c.action->execute(0.0f);
            c.action->terminate();
        });
        EXPECT_EQ(journal.waitForMore(from, 2), (std::vector<std::string>{std::string("prepare") + (c.mode + 7), c.mode}));
    }
}
