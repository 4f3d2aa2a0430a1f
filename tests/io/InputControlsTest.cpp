// Key input control and the manual increment encoders on the application bus: simulated keys
// and turns become key-state and encoder messages while the objects listen, and only then.
#include "messaging/BusTesting.h"

#include <string>

#include "io/KICS/CKeyInputControl.h"
#include "io/MIES/CManualIncrementEncoder.h"
#include "messaging/MSBI/SimulatorMessages.h"

using namespace bus_testing;

namespace {

// Key codes of their own, as the key states live as long as the process.
constexpr std::uint16_t kKey = 7101;

// Collects what the receivers hear as one string, so a single comparison covers content, order and
// number. The lock is needed because receivers add on their worker's thread while the test reads.
class Heard {
public:
    void add(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_text += text;
    }
    std::string text()
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

class KeyUser : public KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedReceiver {
public:
    // The key code is registered for as long as the object lives; the destructor takes back the
    // same code.
    explicit KeyUser(Heard* heard) : m_heard(heard) { registerKeyCode(kKey, true, false); }
    ~KeyUser() override { registerKeyCode(kKey, false, false); }
    void receive(const KICI::CMsgKICKeyStateChanged& m) override
    {
        // A press of key 7101 is noted as "7101+ " and its release as "7101- ".
        m_heard->add(std::to_string(m.getKeyCode()) + (m.getKeyPressed() ? "+ " : "- "));
    }

private:
    Heard* m_heard;
};

class Knob : public MIEI::CMsgMIEEncoderValueChanged::CMsgMIEEncoderValueChangedReceiver {
public:
    // Code 3 is registered although the test makes no encoder for it. Silence on 3 therefore comes
    // from the missing encoder and not from a missing registration.
    explicit Knob(Heard* heard) : m_heard(heard)
    {
        registerEncoderCode(1, true);
        registerEncoderCode(2, true);
        registerEncoderCode(3, true);
    }
    ~Knob() override
    {
        for (std::int32_t code : {1, 2, 3}) registerEncoderCode(code, false);
    }
    void receive(const MIEI::CMsgMIEEncoderValueChanged& m) override
    {
        // Code, delta and ticks per rotation: a turn of 5 on encoder 1 is noted as "1:5/96 ".
        m_heard->add(std::to_string(m.getEncoderCode()) + ":" + std::to_string(m.getDelta()) + "/" +
                     std::to_string(m.getTicksPerRotation()) + " ");
    }

private:
    Heard* m_heard;
};

class InputControlsTest : public BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        controls = worker("Controls");
        users = worker("Users");
    }
    // Lets the bus, the controls and the receivers take what is queued.
    void deliver()
    {
        // The order follows a message's way from the bus through the control to the receiver.
        // Further rounds pick up what a later stage has queued for an earlier one.
        for (int round = 0; round < 3; ++round) {
            flushBus();
            controls.flush();
            users.flush();
        }
    }
    // Empty placeholders; SetUp assigns the real workers once messaging has started.
    Worker controls{nullptr, nullptr};
    Worker users{nullptr, nullptr};
    Heard heard;
};

}  // namespace

TEST_F(InputControlsTest, KeysFromTheBusBecomeKeyStatesOnlyWhileTheControlListens)
{
    makeOn<KeyUser>(users, &heard);
    auto* control = new KICS::CKeyInputControl(controls.thread);
    // Sent before startBehavior, so it is lost and not kept for later: the text checked after the
    // start does not contain it.
    bus->send(new MSBI::CMsgSimKeyPressed(kKey));
    deliver();
    EXPECT_EQ(heard.text(), "");

    controls.run([&] { EXPECT_TRUE(control->startBehavior()); });
    bus->send(new MSBI::CMsgSimKeyPressed(kKey));
    bus->send(new MSBI::CMsgSimKeyPressed(kKey));
    bus->send(new MSBI::CMsgSimKeyReleased(kKey));
    deliver();
    const std::string k = std::to_string(kKey);
    // Two presses without a release between them are both reported, so the control does not filter
    // repeats.
    EXPECT_EQ(heard.text(), k + "+ " + k + "+ " + k + "- ");

    // Terminate while listening changes nothing; after prepare-terminate nothing arrives.
    EXPECT_TRUE(control->send(new KICS::evKICSTerminate));
    bus->send(new MSBI::CMsgSimKeyPressed(kKey));
    deliver();
    EXPECT_EQ(heard.text(), k + "+ " + k + "+ " + k + "- " + k + "+ ");
    // The event is handled on the control's thread, so the queues must be delivered before
    // isListening can show the change.
    EXPECT_TRUE(control->send(new KICS::evKICSPrepareTerminate));
    deliver();
    EXPECT_FALSE(control->isListening());
    bus->send(new MSBI::CMsgSimKeyReleased(kKey));
    deliver();
    EXPECT_EQ(heard.text(), k + "+ " + k + "+ " + k + "- " + k + "+ ");
    // The framework deletes it.
    EXPECT_TRUE(control->send(new KICS::evKICSTerminate));
    // After this the control must not be used, and the test does not delete it either.
    deliver();
}

TEST_F(InputControlsTest, EachEncoderAnswersItsOwnCodeWith96TicksPerRotation)
{
    makeOn<Knob>(users, &heard);
    MIES::CManualIncrementEncoderMGR* manager = nullptr;
    // Made on the Controls worker, and deleted there at the end of the test.
    controls.run([&] { manager = new MIES::CManualIncrementEncoderMGR; });
    EXPECT_EQ(manager->getName(), "MIE");
    EXPECT_EQ(manager->getPriority(), 11u);
    EXPECT_TRUE(manager->doResolveRelations());
    // The manager's own thread is not set up here: its encoders are made on the worker's.
    std::vector<MIES::CManualIncrementEncoder*> encoders;
    for (std::uint16_t code : {1, 2}) {
        controls.run([&] {
            encoders.push_back(new MIES::CManualIncrementEncoder(controls.thread, code));
            EXPECT_TRUE(encoders.back()->startBehavior());
        });
    }
    // Code 3 has no encoder and leaves no trace. The negative turn keeps its sign, and a turn of 0
    // is still reported.
    for (const auto& [code, value] : std::vector<std::pair<std::uint16_t, std::int32_t>>{{1, 5}, {3, 7}, {2, -4}, {2, 0}}) {
        bus->send(new MSBI::CMsgSimEncoderValueChanged(code, value));
    }
    deliver();
    EXPECT_EQ(heard.text(), "1:5/96 2:-4/96 2:0/96 ");
    for (auto* encoder : encoders) {
        // Prepare comes before terminate, the order the key control needs as well. Both are queued
        // here and handled by the deliver below, before the manager is deleted.
        EXPECT_TRUE(encoder->send(new MIES::evMIESPrepareTerminate));
        EXPECT_TRUE(encoder->send(new MIES::evMIESTerminate));
    }
    deliver();
    controls.run([&] { delete manager; });
}
