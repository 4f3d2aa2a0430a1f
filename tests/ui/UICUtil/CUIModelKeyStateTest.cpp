// Key-state models: selected while their key is held, a click and one notification per change,
// other keys ignored, a virtual function watched through its first key, and a function without
// keys giving a model that stays disabled.
#include "ui/UICUtil/KeyFunctionTesting.h"

#include "machine/VFM/CKeyCodeHandler.h"
#include "ui/UICUtil/CUIModelKeyState.h"

using namespace key_function_testing;
using UICUtil::CUIModelKeyState;

namespace {

// Key presses go in at one end, and selection, notifications and clicks are checked at the other.
// The factory is connected and started on the UI thread, then makes models for a key code or for a
// function, whose first key is looked up. A counter per model records notifications, and the
// speaker writes each click into the journal that the test empties after every key. Models are
// detached and released before the factory terminates.
struct Counter : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

class Speaker : public VFMI::IAudioFeedback {
public:
    explicit Speaker(Journal& journal) : m_journal(journal) {}
    void playFeedback(std::uint8_t sound) override { m_journal.add("sound " + std::to_string(sound)); }

private:
    Journal& m_journal;
};

class KeyStateTest : public KeyFunctionTest {};

}  // namespace

TEST_F(KeyStateTest, ModelsFollowTheirKeyWithAClickAndOneNotificationPerChange)
{
    // Function 60 has two keys, 61 has none, and 99, asked for below, is not in the table at all.
    startWith({{60, {4, 5}}, {61, {}}, {39, {13}}});
    Speaker speaker(journal);
    VFM::CKeyCodeHandler& sink = makeOn<VFM::CKeyCodeHandler>(ui, ui.thread);
    auto* factory = new CUIModelKeyState::CUIModelKeyStateFactory;
    std::vector<MMU::CRcPtr<CUIModelKeyState>> models;
    std::vector<Counter> counters(5);
    ui.run([&] {
        ASSERT_TRUE(sink.startBehavior());
        sink.setAudioFeedback(&speaker);
        EXPECT_TRUE(factory->connect());
        // Starting without a thread is refused and does not spoil the proper start that follows.
        EXPECT_FALSE(factory->startOnThread(nullptr));
        EXPECT_TRUE(factory->startOnThread(ui.thread));
        models = {factory->createModelKeyState(13), factory->createModelKeyState(13), factory->createModelKeyState2(60),
                  factory->createModelKeyState2(61), factory->createModelKeyState2(99)};
        // The models keep pointers into counters, which therefore has its final size before the
        // first attach.
        for (std::size_t i = 0; i < models.size(); ++i) models[i]->attach(&counters[i]);
    });
    EXPECT_EQ(models[2]->getKeyCode(), 4) << "the first key of the function";
    // Only the two models of key 13 and the one of function 60 have a key to watch; the models of
    // 61 and 99 stay disabled.
    for (std::size_t i = 0; i < models.size(); ++i) EXPECT_EQ(models[i]->isEnabled(), i < 3) << i;

    struct Case {
        std::uint16_t key;
        bool pressed;
        std::vector<bool> selected;
        std::vector<int> notified;
        std::vector<std::string> sounds;
    };
    // The notified numbers add up over the rows, while the sounds are those of one row. Key 13
    // selects two models yet clicks once. Key 5 belongs to function 60 but is not its first key,
    // so nothing happens.
    const Case cases[] = {
        {13, true, {true, true, false, false, false}, {1, 1, 0, 0, 0}, {"sound 1"}},
        {14, true, {true, true, false, false, false}, {1, 1, 0, 0, 0}, {}},
        {13, false, {false, false, false, false, false}, {2, 2, 0, 0, 0}, {"sound 0"}},
        {5, true, {false, false, false, false, false}, {2, 2, 0, 0, 0}, {}},
        {4, true, {false, false, true, false, false}, {2, 2, 1, 0, 0}, {"sound 1"}},
        {4, false, {false, false, false, false, false}, {2, 2, 2, 0, 0}, {"sound 0"}},
    };
    for (const Case& c : cases) {
        key(c.key, c.pressed);
        advance(10);  // the clicks come at most one per 50 ms
        for (std::size_t i = 0; i < models.size(); ++i) {
            EXPECT_EQ(models[i]->isSelected(), bool(c.selected[i])) << c.key << " model " << i;
            EXPECT_EQ(counters[i].count, c.notified[i]) << c.key << " model " << i;
        }
        EXPECT_EQ(journal.take(), c.sounds) << c.key << " " << c.pressed;
    }
    ui.run([&] {
        // The counters and the speaker are locals, so the models and the sink must let go of them
        // before the test returns.
        for (std::size_t i = 0; i < models.size(); ++i) models[i]->detach(&counters[i]);
        models.clear();
        factory->terminate();
        sink.resetAudioFeedback();
    });
}
