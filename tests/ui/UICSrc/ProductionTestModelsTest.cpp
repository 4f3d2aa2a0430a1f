// The production-test state models on a real bus: what each shows for the responses 0 to 4
// and an unknown one, what setting a value posts, reset, and the end at the last release in
// every state of the life cycle.
#include "messaging/BusTesting.h"

#include "messaging/MSBI/ServiceTestMessages.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICSrc/CUICSrcModelState.h"

using namespace bus_testing;
using namespace UICSrc;

namespace {

template <class Model>
class Counted : public Model {
public:
    using Model::Model;
    ~Counted() override
    {
        ++deleted;
        if (this->isSubscribed()) ++deletedOnTheBus;
    }
    static inline std::atomic<int> deleted{0};
    static inline std::atomic<int> deletedOnTheBus{0};
};

class ProductionTestModelsTest : public BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        ui = worker("UIT");
        RecordingHandler& commandsSeen = handler("SRC");
        commandsSeen.setAccepting(MSBI::kMsgSrcCommand, true);
        commandsSeen.onVisit = [this](const MSBI::IMsg& m) {
            std::lock_guard lock(mutex);
            commands.push_back(static_cast<const MSBI::CMsgSrcCommand&>(m).getCommand());
        };
        commandsSeen.subscribe(5);
    }
    // Made, created and started on the UI worker; initialised when asked.
    template <class Model>
    Model* make(bool initialise = true)
    {
        Model* model = nullptr;
        ui.run([&] {
            model = new Model(nullptr);
            EXPECT_TRUE(model->create());
            EXPECT_TRUE(model->startOnThread(ui.thread));
        });
        if (initialise) {
            ui_testing::StepDone step;
            model->initialize(uici_testing::stepToken(step));
            ui.flush();
            EXPECT_TRUE(step.done);
        }
        return model;
    }
    void respond(std::int32_t code)
    {
        bus->send(new MSBI::CMsgSrcResponse(code));
        flushBus();
        ui.flush();
    }
    std::vector<std::int32_t> posted()
    {
        flushBus();
        std::lock_guard lock(mutex);
        return std::exchange(commands, {});
    }
    // The terminate step of the container: the model's own reference goes.
    void end(UICI::IUIThing* model)
    {
        ui.run([&] { model->terminate(); });
        ui.flush();
    }

    Worker ui{};
    std::mutex mutex;
    std::vector<std::int32_t> commands;
};

}  // namespace

TEST_F(ProductionTestModelsTest, EachModelShowsTheResponseAndPostsItsCommand)
{
    CUICSrcModelState* state = make<CUICSrcModelState>();
    CUICSrcModelStartStep* startStep = make<CUICSrcModelStartStep>();
    CUICSrcModelStartStop* startStop = make<CUICSrcModelStartStop>();
    CUICSrcModelStep* step = make<CUICSrcModelStep>();
    CUICSrcModelState* const models[] = {state, startStep, startStop, step};
    ui.run([&] {
        EXPECT_EQ(state->getMax(), 4.0f);
        EXPECT_EQ(startStep->getMax(), 2.0f);
        EXPECT_EQ(startStop->getMax(), 1.0f);
        EXPECT_EQ(step->getMax(), 1.0f);
    });
    struct Case {
        std::int32_t response;
        float values[4];  // state, start/step, start/stop, step
        bool selected;
        std::vector<std::int32_t> posted;  // setValue 1 on each, then 0 on start/stop
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}, false, {0, 0, 1, 2}}, {1, {1, 1, 1, 1}, true, {1, 0, 1, 2}},
        {2, {2, 2, 1, 1}, true, {1, 0, 1, 2}},  {3, {3, 0, 0, 0}, false, {0, 0, 1, 2}},
        {4, {4, 0, 0, 0}, false, {0, 0, 1, 2}}, {7, {7, 0, 0, 0}, false, {0, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response);
        respond(c.response);
        ui.run([&] {
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(models[i]->getValue(), c.values[i]) << i;
                EXPECT_EQ(models[i]->isSelected(), c.selected) << i;
            }
            for (CUICSrcModelState* model : models) model->setValue(1.0f);
            startStop->setValue(0.0f);
        });
        EXPECT_EQ(posted(), c.posted);
        ui.run([&] { EXPECT_EQ(state->getTestState(), c.response); });
    }
    ui.run([&] {
        for (CUICSrcModelState* model : models) model->reset();
        for (CUICSrcModelState* model : models) EXPECT_EQ(model->getValue(), 0.0f);
    });
    for (CUICSrcModelState* model : models) end(model);
}

TEST_F(ProductionTestModelsTest, AModelEndsAtItsLastReleaseInEveryStateOfItsLife)
{
    using Model = Counted<CUICSrcModelStartStop>;
    Model::deleted = 0;
    Model::deletedOnTheBus = 0;
    // Uninitialised, initialised, started, deinitialised.
    end(make<Model>(false));
    Model* ready = make<Model>();
    end(ready);
    Model* started = make<Model>();
    started->start();
    ui.flush();
    end(started);
    Model* down = make<Model>();
    ui_testing::StepDone step;
    down->deinitialize(uici_testing::stepToken(step));
    ui.flush();
    EXPECT_TRUE(step.done);
    end(down);
    EXPECT_TRUE(eventually([] { return Model::deleted.load() == 4; }));
    // The ones that ended on the bus have left it: a response reaches nobody.
    EXPECT_EQ(Model::deletedOnTheBus.load(), 0);
    respond(3);
}

// The last release may also come while an initialisation or a deinitialisation waits for its
// confirmation: the model ends there too, off the bus, and the callers' steps complete.
TEST_F(ProductionTestModelsTest, AModelEndsAtItsLastReleaseWhileARequestAwaitsItsConfirmation)
{
    using Model = Counted<CUICSrcModelStep>;
    Model::deleted = 0;
    Model::deletedOnTheBus = 0;
    Model* initializing = make<Model>(false);
    Model* uninitializing = make<Model>();
    ui_testing::StepDone initialized;
    ui_testing::StepDone deinitialized;
    // The request's confirmation is queued while its event is taken, after the end queued here.
    ui.run([&] {
        initializing->initialize(uici_testing::stepToken(initialized));
        initializing->terminate();
        uninitializing->deinitialize(uici_testing::stepToken(deinitialized));
        uninitializing->terminate();
    });
    ui.flush();
    EXPECT_TRUE(eventually([] { return Model::deleted.load() == 2; }));
    EXPECT_TRUE(initialized.done);
    EXPECT_TRUE(deinitialized.done);
    EXPECT_EQ(Model::deletedOnTheBus.load(), 0);
    respond(1);
}
