/*
 * Drives the channel's state rules with a fake driver below and a recording client above, and
 * compares what each of them saw. TestChannel logs the hooks the base class calls, and Callback
 * logs the notifications that come out of the notify calls the tests make in place of hardware. A
 * transfer needs a registered callback, then an enabled and a connected channel, and an idle
 * direction. The fixture's connect() goes through those steps and empties both logs, so a test
 * then sees just its own entries.
 */
#include "io/IOPI/CCommunicationChannelAbstract.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IOTesting.h"
#include "support/ScopedOSService.h"

using IOPI::CCommunicationChannelAbstract;
using IOPI::ICommunicationChannelCB;

namespace {

// A channel whose hooks are logged; doEnable and doSetup answer as told.
class TestChannel : public CCommunicationChannelAbstract {
public:
    // One entry per hook call, in call order, with the lengths or setup values in the text. A
    // request the base class refuses leaves no entry, which is how the tests tell a refusal from a
    // hook that answered false.
    std::vector<std::string> hooks;
    bool enableAnswer = true;
    bool setupAnswer = true;
    std::uint8_t* receiveBuffer = nullptr;

protected:
    void doDisable() override { hooks.push_back("doDisable"); }
    bool doEnable() override
    {
        hooks.push_back("doEnable");
        return enableAnswer;
    }
    void doReceive(std::int32_t length, std::uint8_t* buffer) override
    {
        hooks.push_back("doReceive " + std::to_string(length));
        receiveBuffer = buffer;
    }
    void doSend(std::int32_t length, const std::uint8_t*) override { hooks.push_back("doSend " + std::to_string(length)); }
    bool doSetup(std::int32_t first, std::int32_t second) override
    {
        hooks.push_back("doSetup " + std::to_string(first) + " " + std::to_string(second));
        return setupAnswer;
    }
};

// A channel that keeps the default setup hook.
class PlainChannel : public CCommunicationChannelAbstract {
protected:
    void doDisable() override {}
    bool doEnable() override { return true; }
    void doReceive(std::int32_t, std::uint8_t*) override {}
    void doSend(std::int32_t, const std::uint8_t*) override {}
};

// Logs notifications in the order they arrive. The hook in the middle lets a test call back into
// the channel while the channel is still notifying.
class Callback : public ICommunicationChannelCB {
public:
    std::vector<std::string> calls;
    // Called from inside the connected notification, under the channel's lock.
    std::function<void()> onConnected;

    void onCommunicationChannelConnected() override
    {
        // Logged before the nested call, so "connected" stands ahead of whatever that call causes.
        calls.push_back("connected");
        if (onConnected) onConnected();
    }
    void onCommunicationChannelDisconnected() override { calls.push_back("disconnected"); }
    void onCommunicationChannelReceived(std::int32_t length) override
    {
        calls.push_back("received " + std::to_string(length));
    }
    void onCommunicationChannelSent(std::int32_t length) override { calls.push_back("sent " + std::to_string(length)); }
    void onCommunicationChannelTransmissionError() override { calls.push_back("error"); }
};

class CCommunicationChannelAbstractTest : public ::testing::Test {
protected:
    // Registered, enabled and connected, with the logs cleared.
    void connect()
    {
        // The order is fixed: enable() is refused without a callback, and notifyConnected() is a
        // failed check without one.
        ASSERT_TRUE(channel.registerCallback(&callback));
        ASSERT_TRUE(channel.startup());
        ASSERT_TRUE(channel.enable());
        channel.notifyConnected();
        // Drops the "doEnable" and "connected" entries of the preparation.
        channel.hooks.clear();
        callback.calls.clear();
    }

    // Members are built from top to bottom and destroyed in reverse, so the OS service is there
    // before the channel and outlives it.
    ScopedOSService service;
    io_testing::ConsoleTrace trace;
    TestChannel channel;
    Callback callback;
    // The test hooks neither read nor write these bytes; just the pointer and the length travel.
    std::uint8_t buffer[16] = {};
};

using CCommunicationChannelAbstractDeathTest = CCommunicationChannelAbstractTest;

TEST_F(CCommunicationChannelAbstractTest, EnableBeforeACallbackIsRefused)
{
    // Refused before the hook is asked, as the empty log shows.
    EXPECT_FALSE(channel.enable());
    EXPECT_TRUE(channel.hooks.empty());
    EXPECT_FALSE(channel.disable());  // it never became enabled

    ASSERT_TRUE(channel.registerCallback(&callback));
    EXPECT_TRUE(channel.enable());
    EXPECT_TRUE(channel.enable());  // already enabled: no second doEnable
    EXPECT_EQ(channel.hooks, (std::vector<std::string>{"doEnable"}));
}

TEST_F(CCommunicationChannelAbstractTest, EnableTakesTheHooksAnswer)
{
    ASSERT_TRUE(channel.registerCallback(&callback));
    channel.enableAnswer = false;
    EXPECT_FALSE(channel.enable());
    // A doEnable that answered false leaves the channel not enabled, so disable() is refused
    // without a doDisable, and the next enable() asks the hook again. That gives two doEnable
    // entries but one doDisable.
    EXPECT_FALSE(channel.disable());
    channel.enableAnswer = true;
    EXPECT_TRUE(channel.enable());
    EXPECT_TRUE(channel.disable());
    EXPECT_FALSE(channel.disable());
    EXPECT_EQ(channel.hooks, (std::vector<std::string>{"doEnable", "doEnable", "doDisable"}));
}

TEST_F(CCommunicationChannelAbstractTest, ReceiveOrSendOnlyWhenEnabledConnectedAndThatSideIdle)
{
    ASSERT_TRUE(channel.registerCallback(&callback));
    // Not enabled, not connected.
    EXPECT_FALSE(channel.receive(4, buffer));
    EXPECT_FALSE(channel.send(4, buffer));
    // Enabled, not connected.
    ASSERT_TRUE(channel.enable());
    EXPECT_FALSE(channel.receive(4, buffer));
    EXPECT_FALSE(channel.send(4, buffer));
    // Connected, idle: starts it.
    channel.notifyConnected();
    channel.hooks.clear();
    EXPECT_TRUE(channel.receive(4, buffer));
    // The two directions are tracked separately: the send is accepted although the receive is
    // still pending.
    EXPECT_TRUE(channel.send(3, buffer));
    // That side pending.
    EXPECT_FALSE(channel.receive(4, buffer));
    EXPECT_FALSE(channel.send(3, buffer));
    EXPECT_EQ(channel.hooks, (std::vector<std::string>{"doReceive 4", "doSend 3"}));
    // Completed: idle again.
    channel.notifyReceived(2);
    channel.notifySent(3);
    EXPECT_TRUE(channel.receive(4, buffer));
    EXPECT_TRUE(channel.send(3, buffer));
    // The length reported is the one given to the notify call, not the one requested: 4 bytes were
    // asked for, 2 are reported.
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"connected", "received 2", "sent 3"}));
}

TEST_F(CCommunicationChannelAbstractTest, ReceiveWithoutBufferNotifiesBeforeReturning)
{
    connect();
    // Length 0 with a null buffer completes inside the call. No hook runs and nothing stays
    // pending, so the same request is accepted again straight away.
    EXPECT_TRUE(channel.receive(0, nullptr));
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"received 0"}));
    EXPECT_TRUE(channel.receive(0, nullptr));  // at once again
    EXPECT_TRUE(channel.send(0, nullptr));
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"received 0", "received 0", "sent 0"}));
    EXPECT_TRUE(channel.hooks.empty());
}

TEST_F(CCommunicationChannelAbstractTest, DisconnectDuringAPendingReceiveGivesOnlyTheDisconnect)
{
    connect();
    ASSERT_TRUE(channel.receive(8, buffer));
    ASSERT_TRUE(channel.send(2, buffer));
    // Both directions are pending here. The disconnect drops them without a received, sent or
    // error notification, and disables the channel through doDisable.
    channel.notifyDisconnected();

    EXPECT_EQ(callback.calls, (std::vector<std::string>{"disconnected"}));
    EXPECT_EQ(channel.hooks, (std::vector<std::string>{"doReceive 8", "doSend 2", "doDisable"}));
    // Disabled and not connected: nothing is accepted until a new peer arrives.
    EXPECT_FALSE(channel.disable());
    EXPECT_FALSE(channel.receive(8, buffer));
    // Enabling alone does not bring the transfers back, because the disconnect also cleared the
    // connected state.
    ASSERT_TRUE(channel.enable());
    EXPECT_FALSE(channel.receive(8, buffer));
    channel.notifyConnected();
    EXPECT_TRUE(channel.receive(8, buffer));  // nothing is left pending from before
    EXPECT_TRUE(channel.send(2, buffer));
}

TEST_F(CCommunicationChannelAbstractTest, DisconnectOfADisabledChannelDoesNotDisableAgain)
{
    connect();
    // Disabling does not end the connection: the later disconnect is still reported, and the
    // single doDisable comes from this call.
    ASSERT_TRUE(channel.disable());
    channel.notifyDisconnected();
    EXPECT_EQ(channel.hooks, (std::vector<std::string>{"doDisable"}));
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"disconnected"}));
}

TEST_F(CCommunicationChannelAbstractTest, SetupOnlyWhileNotEnabled)
{
    ASSERT_TRUE(channel.registerCallback(&callback));
    EXPECT_TRUE(channel.setup(19200, 8));
    channel.setupAnswer = false;
    EXPECT_FALSE(channel.setup(1, 2));
    channel.setupAnswer = true;
    ASSERT_TRUE(channel.enable());
    // Refused before the hook, hence no "doSetup 3 4" in the log, whereas the refused 1, 2 was the
    // hook's own answer.
    EXPECT_FALSE(channel.setup(3, 4));
    EXPECT_EQ(channel.hooks, (std::vector<std::string>{"doSetup 19200 8", "doSetup 1 2", "doEnable"}));

    PlainChannel plain;  // keeps the default hook
    // The default doSetup answers false.
    EXPECT_FALSE(plain.setup(1, 2));
}

TEST_F(CCommunicationChannelAbstractTest, OneCallbackAtATime)
{
    Callback other;
    EXPECT_TRUE(channel.registerCallback(&callback));
    // A refused registration leaves the first callback in place, and a pointer that is not the
    // registered one cannot remove it. The error notification then shows who is still registered;
    // it needs neither an enabled nor a connected channel.
    EXPECT_FALSE(channel.registerCallback(&other));
    EXPECT_FALSE(channel.unregisterCallback(&other));
    channel.notifyTransmissionError();
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"error"}));
    EXPECT_TRUE(other.calls.empty());

    EXPECT_TRUE(channel.unregisterCallback(&callback));
    EXPECT_FALSE(channel.unregisterCallback(&callback));
    EXPECT_TRUE(channel.registerCallback(&other));
}

TEST_F(CCommunicationChannelAbstractTest, CallbackMayCallBackIntoTheChannel)
{
    ASSERT_TRUE(channel.registerCallback(&callback));
    ASSERT_TRUE(channel.enable());
    bool accepted = false;
    // That this is accepted shows two things: the connected state is set before the callback is
    // told, and the thread that holds the channel's lock may enter the channel again.
    callback.onConnected = [&] { accepted = channel.receive(0, nullptr); };
    channel.notifyConnected();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"connected", "received 0"}));
}

TEST_F(CCommunicationChannelAbstractDeathTest, MisuseIsAFailedCheck)
{
    // Each death statement runs in a child process, so the channel here is unchanged and connect()
    // below still starts from a fresh one.
    EXPECT_DEATH(channel.registerCallback(nullptr), "Assertion failed!");
    EXPECT_DEATH(channel.unregisterCallback(nullptr), "Assertion failed!");
    EXPECT_DEATH(channel.notifyConnected(), "Assertion failed!");  // no callback
    EXPECT_DEATH(channel.notifyDisconnected(), "Assertion failed!");
    EXPECT_DEATH(channel.notifyTransmissionError(), "Assertion failed!");
    connect();
    // A buffer with length 0 is refused by a check; an empty transfer must pass null.
    EXPECT_DEATH(channel.receive(0, buffer), "Assertion failed!");
    EXPECT_DEATH(channel.send(0, buffer), "Assertion failed!");
    EXPECT_DEATH(channel.notifyReceived(1), "Assertion failed!");  // nothing pending
    EXPECT_DEATH(channel.notifySent(1), "Assertion failed!");
}

}  // namespace
