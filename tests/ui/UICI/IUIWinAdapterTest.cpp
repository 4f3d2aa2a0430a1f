// The window adapter base, the action container and the action forwarder: the debug-visible
// model follows parameter 259, the parameter models of a window are shared while held, the
// close action closes, actions run once per listing, and the container lets its actions go
// without deleting itself.
#include "ui/UICI/UICITesting.h"

#include "ui/UICI/CUIActionContainer.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICI/IUIWinAdapter.h"

using namespace uici_testing;
using UICI::IUIWinAdapter;

namespace {

// Checks window adapters, actions and the parameter set with small fakes that count closes, keep
// the values an action ran with, or count model notifications. Models, windows and the parameter
// set are made and let go inside ui.run, on the UI worker. The last test adds a second worker,
// PAR, whose receivers take the requests sent by the parameter set's actions.
struct Window : IUIWinAdapter {
    void close() override { ++closes; }
    int closes = 0;
};

// Overriding one execute() hides the base's other overloads, so the using declaration brings the
// widget form back.
struct CountingAction : UICI::IUIAction {
    using IUIAction::execute;
    void execute(float value) override { values.push_back(value); }
    std::vector<float> values;
};

struct AdapterCounter : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

class IUIWinAdapterTest : public UIFrameTest {};

}  // namespace

TEST_F(IUIWinAdapterTest, DebugWidgetsShowWhileTheWelcomeTextIsExactlyDebug)
{
    MMU::CRcPtr<IUIWinAdapter::CUIModelCheatVisible> debug;
    AdapterCounter counter;
    ui.run([&] {
        debug = IUIWinAdapter::newDebugVisibleModel();
        debug->attach(&counter);
    });
    EXPECT_FALSE(debug->isVisible()) << "nothing announced yet";
    struct Case {
        const char* text;
        bool visible;
    };
    for (const Case& c : {Case{"debug", false}, Case{"DEBUG", true}, Case{"Welcome", false}, Case{"DEBUG", true}}) {
        announce(IUIWinAdapter::kWelcomeTextParameter, new CVariant(c.text));
        EXPECT_EQ(debug->isVisible(), c.visible) << c.text;
    }
    // The first text, "debug", leaves the model hidden as before and still notifies. Four
    // announcements giving exactly four also shows that attach() alone does not.
    EXPECT_EQ(counter.count, 4) << "every announcement notifies";
    ui.run([&] {
        // Detached before the counter goes out of scope, so the model never keeps a pointer to a
        // dead local.
        debug->detach(&counter);
        debug = nullptr;
    });
}

TEST_F(IUIWinAdapterTest, AWindowSharesItsParameterModelsAndItsCloseActionCloses)
{
    std::unique_ptr<Window> window;
    ui.run([&] { window = std::make_unique<Window>(); });
    MMU::CRcPtr<UIF::CUIFValueModel> first;
    ui.run([&] { first = window->getParameterCB(22); });
    // The model is the same one because first still holds it.
    ui.run([&] { EXPECT_EQ(window->getParameterCB(22), first.get()); });
    window->getCloseAction()->execute(static_cast<PegThing*>(nullptr));
    EXPECT_EQ(window->closes, 1);
    EXPECT_EQ(IUIWinAdapter::queryMainApp(), 0);
    EXPECT_EQ(IUIWinAdapter::getClockAction(), nullptr) << "no clock popup";
    ui.run([&] {
        first = nullptr;
        window.reset();
    });
}

TEST_F(IUIWinAdapterTest, AContainerRunsEachActionOnceAndLetsThemGoWithoutDeletingItself)
{
    MMU::CRcPtr<CountingAction> action(new CountingAction);
    UICI::CUIActionContainer container;
    ASSERT_TRUE(container.create());
    container.addAction(action.get());
    container.addAction(action.get());
    // One reference belongs to the local pointer and one to the container. Adding the same action
    // again takes no third and, as the values below show, does not make it run twice.
    EXPECT_EQ(action->getRefCount(), 2);
    container.execute(2.5f);
    container.execute(static_cast<PegThing*>(nullptr));
    // The widget form carries no value and runs the action with 0, which gives the second entry.
    EXPECT_EQ(action->values, (std::vector<float>{2.5f, 0.0f}));
    // The container lives on the stack, so terminate may only give back its reference to the
    // action, taking the count from 2 to 1.
    container.terminate();
    EXPECT_EQ(container.getActionCount(), 0u) << "the last release empties it";
    EXPECT_EQ(action->getRefCount(), 1);

    UICI::CUIActionAction forward(action.get());
    forward.execute(7.0f);
    EXPECT_EQ(action->values.back(), 0.0f) << "the widget action runs the value form with 0";
    // With no action to forward to, execute() must simply return.
    UICI::CUIActionAction empty;
    empty.execute(1.0f);
}

TEST_F(IUIWinAdapterTest, TheParameterSetsActionsSaveAndClearTheTemporaryLayer)
{
    struct Requests : PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver,
                      PARI::CMsgPARClearParameterLayer::CMsgPARClearParameterLayerReceiver {
        void receive(const PARI::CMsgPARSaveParameterSettings&) override { ++saves; }
        void receive(const PARI::CMsgPARClearParameterLayer& m) override { layers.push_back(m.getLayer()); }
        std::atomic<int> saves{0};
        std::vector<std::int32_t> layers;
    };
    Worker par = worker("PAR");
    std::unique_ptr<Requests> requests;
    par.run([&] { requests = std::make_unique<Requests>(); });
    std::unique_ptr<UICI::CUIParameters> set;
    ui.run([&] {
        set = std::make_unique<UICI::CUIParameters>();
        EXPECT_EQ(set->getSaveSettingsAction(), set->getSaveSettingsAction());
        set->getSaveSettingsAction()->execute(1.0f);
        set->getClearSettingsAction()->execute(1.0f);
        // The set goes away right after sending; both requests must still reach the PAR worker.
        set.reset();
    });
    // The vector of layers is not atomic, so it is read only once the worker has drained its
    // queue.
    par.flush();
    EXPECT_EQ(requests->saves.load(), 1);
    EXPECT_EQ(requests->layers, (std::vector<std::int32_t>{2}));
    par.run([&] { requests.reset(); });
}
