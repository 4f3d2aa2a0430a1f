// Key input and LEDs: delivery per key code with the notification of a held key, the key and
// LED states, the drop rule under pool pressure that never loses a release, and the key and
// LED commands.
#include "commands/CommandTesting.h"

#include <memory>
#include <vector>

#include "interfaces/KICI/KeyCommands.h"
#include "interfaces/KICI/KeyMessages.h"

using namespace command_testing;
using namespace KICI;

namespace {

// Key codes of their own per test, as the key states live as long as the process.
constexpr std::int32_t kKey = 7007;
// Lets a test press a key that the user is not registered for.
constexpr std::int32_t kOtherKey = 7008;

// Appends each delivery to one string: a press of 7007 adds "7007+ " and its release "7007- ". The
// string is never cleared, so every expectation spells out the whole history of the test,
// including its order.
class KeyUser : public CMsgKICKeyStateChanged::CMsgKICKeyStateChangedReceiver {
public:
    void receive(const CMsgKICKeyStateChanged& m) override
    {
        heard += std::to_string(m.getKeyCode()) + (m.getKeyPressed() ? "+" : "-") + " ";
    }
    std::string heard;
};

class KeyInputTest : public CommandTest {
protected:
    void TearDown() override
    {
        // The senders and the user are destroyed on the thread that made them, before the base
        // class tears down. Left to the fixture's destructor, they would go on the test thread and
        // after that teardown. Resetting is harmless where a test made none.
        onScriptThread([&] {
            user.reset();
            keys.reset();
            leds.reset();
        });
        CommandTest::TearDown();
    }
    // Has to come first in a test: until then the three pointers are null, and the helpers below
    // dereference them.
    void makeSenders()
    {
        onScriptThread([&] {
            keys = std::make_unique<CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender>();
            leds = std::make_unique<CMsgKICActivateLED::CMsgKICActivateLEDSender>();
            user = std::make_unique<KeyUser>();
        });
    }
    // Returns the serial that send gave; 0 means the message was dropped.
    std::uint32_t key(std::int32_t code, bool pressed)
    {
        std::uint32_t serial = 0;
        onScriptThread([&] { serial = keys->send(code, pressed); });
        settle();
        return serial;
    }
    void led(std::int32_t id, bool on)
    {
        onScriptThread([&] { leds->send(id, on); });
        settle();
    }
    // With add false the code is deregistered. With notify true, a key that is already held is
    // reported to the user at registration.
    void registerUser(std::int32_t code, bool add, bool notify)
    {
        onScriptThread([&] { user->registerKeyCode(code, add, notify); });
        settle();
    }
    std::unique_ptr<CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender> keys;
    std::unique_ptr<CMsgKICActivateLED::CMsgKICActivateLEDSender> leds;
    std::unique_ptr<KeyUser> user;
};

std::string checkKey(std::int32_t code, bool pressed, std::int32_t timeoutMs)
{
    return element("CCmdKICCheckKeyState", attribute("TimeoutMs", std::to_string(timeoutMs)) +
                                               attribute("KeyCode", std::to_string(code)) +
                                               attribute("KeyPressed", pressed ? "1" : "0"));
}

}  // namespace

TEST_F(KeyInputTest, KeysReachOnlyTheirReceiversAndAHeldKeyIsReportedOnRegistration)
{
    makeSenders();
    EXPECT_FALSE(CMsgKICKeyStateChanged::getKeyState(kKey));
    registerUser(kKey, true, true);
    // Notification was asked for, but the key is up, so there is nothing to report.
    EXPECT_EQ(user->heard, "");
    key(kOtherKey, true);
    key(kKey, true);
    EXPECT_EQ(user->heard, "7007+ ");
    EXPECT_TRUE(CMsgKICKeyStateChanged::getKeyState(kKey));
    // The state is kept even for a key without a receiver; the registration further down relies on
    // it.
    EXPECT_TRUE(CMsgKICKeyStateChanged::getKeyState(kOtherKey));

    registerUser(kKey, false, false);
    EXPECT_EQ(CMsgKICKeyStateChanged::keyedReceivers().getReceiverCount(kKey), 0);
    // Held down: the registration reports it to this receiver only, once.
    registerUser(kOtherKey, true, true);
    // Registering again without notify neither repeats the report nor adds a second entry, so the
    // count stays 1.
    registerUser(kOtherKey, true, false);
    EXPECT_EQ(user->heard, "7007+ 7008+ ");
    EXPECT_EQ(CMsgKICKeyStateChanged::keyedReceivers().getReceiverCount(kOtherKey), 1);
    key(kOtherKey, false);
    // The user has left this key, so its release is not heard. It is still sent, because a state
    // left pressed would carry over into later tests.
    key(kKey, false);
    EXPECT_EQ(user->heard, "7007+ 7008+ 7008- ");
}

TEST_F(KeyInputTest, UnderPoolPressurePressesAreDroppedButNoReleaseOfASentPress)
{
    makeSenders();
    registerUser(kKey, true, false);
    // Held blocks leave 2 free.
    MMU::CUntypedMemPool& pool = CMsgKICKeyStateChanged::getPool();
    // These messages are never sent; they only occupy blocks of the pool until they are deleted.
    std::vector<CMsgKICKeyStateChanged*> held;
    while (pool.getFreeCount() > 2) held.push_back(CMsgKICKeyStateChanged::create(true, 1, false));
    {
        SCOPED_TRACE("a press and its release are dropped together");
        EXPECT_EQ(key(kKey, true), 0u);
        // The dropped press leaves the state released. The release after it therefore has no sent
        // press to match and is dropped as well, so receivers never hear a release on its own.
        EXPECT_FALSE(CMsgKICKeyStateChanged::getKeyState(kKey));
        EXPECT_EQ(key(kKey, false), 0u);
        EXPECT_EQ(user->heard, "");
    }
    for (CMsgKICKeyStateChanged* message : held) delete message;
    // The pointers are dangling after the loop above. The vector is filled again below, and
    // keeping them would delete them twice at the end.
    held.clear();
    EXPECT_NE(key(kKey, true), 0u);
    while (pool.getFreeCount() > 2) held.push_back(CMsgKICKeyStateChanged::create(true, 1, false));
    {
        SCOPED_TRACE("the release of a press that was sent is sent");
        // A further press is refused under the same shortage in which the release of the earlier,
        // sent press goes through. The user thus hears one press and one release.
        EXPECT_EQ(key(kKey, true), 0u);
        EXPECT_NE(key(kKey, false), 0u);
        EXPECT_FALSE(CMsgKICKeyStateChanged::getKeyState(kKey));
        EXPECT_EQ(user->heard, "7007+ 7007- ");
    }
    // The pool is shared by all messages of this class, so the blocks go back before the next
    // test.
    for (CMsgKICKeyStateChanged* message : held) delete message;
}

TEST_F(KeyInputTest, TheKeyCheckDecidesFromTheKeyStateOrWaitsForTheKey)
{
    makeSenders();
    RecordingClient never;
    // With a timeout of 0 the check decides from the stored state without a tick passing. Key 7107
    // was never pressed and counts as released, so expecting released succeeds and expecting
    // pressed fails.
    EXPECT_EQ(run(script({checkKey(kKey + 100, false, 0)}), never), 0);
    EXPECT_EQ(never.heard(), "S");
    RecordingClient notYet;
    EXPECT_EQ(run(script({checkKey(kKey + 100, true, 0)}), notYet), 0);
    EXPECT_EQ(notYet.heard(), "F");

    RecordingClient waiting;
    CMDI::CCmdExecuter* executer = loaded(script({checkKey(kKey + 100, true, 500)}));
    onScriptThread([&] { executer->execute(&waiting, true); });
    settle();
    // While it waits, the command is itself a registered receiver of 7107. Key 7108 does not end
    // the wait, and the registration is gone once the command has finished.
    EXPECT_EQ(CMsgKICKeyStateChanged::keyedReceivers().getReceiverCount(kKey + 100), 1);
    key(kKey + 101, true);
    EXPECT_EQ(waiting.heard(), "");
    key(kKey + 100, true);
    EXPECT_EQ(waiting.heard(), "S");
    EXPECT_EQ(CMsgKICKeyStateChanged::keyedReceivers().getReceiverCount(kKey + 100), 0);

    RecordingClient timedOut;
    // Key 7107 is still down from the step above, so waiting for its release runs into the
    // timeout. The 100 ms take 10 ticks, with one more allowed.
    const int ticks = run(script({checkKey(kKey + 100, false, 100)}), timedOut);
    EXPECT_EQ(timedOut.heard(), "F");
    EXPECT_GE(ticks, 10);
    EXPECT_LE(ticks, 11);
    key(kKey + 100, false);
    key(kKey + 101, false);
}

TEST_F(KeyInputTest, TheLEDCommandsReadTheLastStateOrWaitForIt)
{
    makeSenders();
    const auto checkLed = [](std::int32_t id, bool on, std::int32_t timeoutMs) {
        return element("CCmdKICCheckLEDState", attribute("TimeoutMs", std::to_string(timeoutMs)) +
                                                   attribute("LEDID", std::to_string(id)) + attribute("Activated", on ? "1" : "0"));
    };
    RecordingClient never;
    // An LED that was never reported counts as off.
    EXPECT_EQ(run(script({checkLed(901, false, 0)}), never), 0);
    EXPECT_EQ(never.heard(), "S");
    RecordingClient any;
    // The id -1 accepts a report from any LED, whatever its state: the command expects on, yet LED
    // 902 going off completes it.
    CMDI::CCmdExecuter* executer = loaded(script({checkLed(-1, true, -1)}));
    onScriptThread([&] { executer->execute(&any, true); });
    settle();
    led(902, false);
    EXPECT_EQ(any.heard(), "S");
    // Starts as true so that the false checked below must have been written by the call.
    bool state = true;
    EXPECT_TRUE(CMsgKICActivateLED::getLEDState(902, state));
    EXPECT_FALSE(state);
    state = true;
    CMsgKICActivateLED::getLEDState(903, state);
    EXPECT_TRUE(state);  // never reported: left as it was

    // Other receivers may exist already, so the check below compares with this count instead of a
    // fixed number.
    const std::int32_t receiversBefore = CMsgKICActivateLED::getReceiverCount();
    RecordingClient client;
    const std::string toVariable = element("CCmdKICLEDStateToVariable", attribute("LEDID", "904") +
                                                                          attribute("Variable", text("led")) +
                                                                          attribute("UpdatePermanently", "1"));
    // The command ends; the script goes on waiting.
    const std::string waiting = element("CCmdWait", attribute("TimeoutMs", "1000"));
    // The repeat runs the command twice, yet only one receiver is added: the second run does not
    // set up another update of the same variable.
    CMDI::CCmdExecuter* kept = loaded(script({element("CCmdRepeat", attribute("RepeatCount", "2") +
                                                                        attribute("AbortOnFailure", "1") +
                                                                        asAttribute("CommandRepeat", toVariable)),
                                              waiting}));
    onScriptThread([&] { kept->execute(&client, false); });
    settle();
    EXPECT_EQ(client.heard(), "");
    // LED 904 has not been reported yet, so the variable starts at 0.
    EXPECT_EQ(variable(kept, "led"), 0.0);
    EXPECT_EQ(CMsgKICActivateLED::getReceiverCount(), receiversBefore + 1);
    led(904, true);
    // The command has long ended, but the permanent update still writes the new state. LED 905
    // leaves the variable alone, as the update follows 904 only.
    EXPECT_EQ(variable(kept, "led"), 1.0);
    led(905, false);
    EXPECT_EQ(variable(kept, "led"), 1.0);
    // The script is deleted in the middle of its wait, on the script thread. LED 904 is switched
    // off only afterwards, when the variable no longer exists.
    onScriptThread([&] { delete kept; });
    led(904, false);
}
