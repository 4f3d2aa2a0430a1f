// A to-variable command that follows its message class: the state at once, and with
// "Permanent" every later message, after the command's own end too.
#include "CommandTesting.h"

#include "commands/CMDI/MessageCommands.h"

using namespace command_testing;

namespace {

// Defines a gauge message and test commands that send it, copy its level into a variable and count
// its receivers, then runs them together in scripts. A set command sends a level; the to-variable
// command reads the last message when it executes and, if permanent, also takes the value of
// messages sent later. Probes read the variable through an alias, so their logged values show what
// it held at each point. The command classes must be registered before a script that names them is
// loaded.
class CMsgTSTGauge : public MSGI::TMessage<CMsgTSTGauge> {
    QEL_MESSAGE(CMsgTSTGauge);
    CMsgTSTGauge() = default;
    explicit CMsgTSTGauge(std::int32_t level) : m_level(level) {}
    std::int32_t getLevel() const { return m_level; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Level", m_level); }
    bool isSticky() const override { return true; }

private:
    std::int32_t m_level = 0;
};

QEL_DEFINE_MESSAGE(CMsgTSTGauge);

class CCmdTSTGaugeToVariable : public CMDI::TCmd<CCmdTSTGaugeToVariable, CMDI::TMessageToVariableCmd<CMsgTSTGauge>> {
    QEL_COMMAND(CCmdTSTGaugeToVariable);
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Variable", m_variable);
        SERI::stream(c, "Permanent", m_permanent);
    }

private:
    // Supplies the value at execution from the last message sent, so a level set before this
    // command ran still counts. With no message yet the variable becomes 0 and the read still
    // succeeds.
    bool readValue(double& value) override
    {
        MMU::CRcPtrConst<CMsgTSTGauge> last = CMsgTSTGauge::getLastMessage();
        value = last.isNull() ? 0.0 : last->getLevel();
        return true;
    }
    bool isPermanent() const override { return m_permanent; }
    // Takes the level from the message handed in, not from the last message as readValue does.
    double valueOf(const CMsgTSTGauge& message) override { return message.getLevel(); }
    bool m_permanent = false;
};

class CCmdTSTSetGauge : public CMDI::TCmd<CCmdTSTSetGauge, CMDI::TSendCmd<CMsgTSTGauge>> {
    QEL_COMMAND(CCmdTSTSetGauge);
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Level", m_level); }

private:
    std::uint32_t sendMessage(Sender& sender) override { return sender.send(m_level); }
    std::int32_t m_level = 0;
};

// The number of gauge receivers now, into the variable "n".
class CCmdTSTGaugeReceivers : public CMDI::TCmd<CCmdTSTGaugeReceivers, CMDI::CToVariableCmd> {
    QEL_COMMAND(CCmdTSTGaugeReceivers);
    // The variable name is fixed here because serialize reads nothing from the script; the probe
    // in the test must use the alias "n".
    CCmdTSTGaugeReceivers() { m_variable = "n"; }
    void serialize(SERI::ISerContext&) override {}

private:
    bool readValue(double& value) override
    {
        value = CMsgTSTGauge::getReceiverCount();
        return true;
    }
};

class MessageToVariableTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        CCmdTSTGaugeToVariable::registerClass();
        CCmdTSTSetGauge::registerClass();
        CCmdTSTGaugeReceivers::registerClass();
    }
};

std::string gauge(bool permanent)
{
    return element("CCmdTSTGaugeToVariable",
                   std::string("<Variable>\"g\"</Variable><Permanent>") + (permanent ? "1" : "0") + "</Permanent>");
}
std::string setGauge(std::int32_t level)
{
    return element("CCmdTSTSetGauge", "<Level>" + std::to_string(level) + "</Level>");
}
// The alias makes the probe log the current value of g. The literal 0 is only the element's own
// content, and no row expects it.
std::string probeG()
{
    return element("CCmdTSTProbe", "<Value ALIAS=\"g\">0</Value>");
}

}  // namespace

TEST_F(MessageToVariableTest, APermanentCommandFollowsLaterMessagesWithOneReceiver)
{
    // In the first row the command reads 3 and does not follow the later 4, so both probes log 3.
    // In the last row the permanent command runs twice before level 6 is sent; g is then 6, and a
    // receiver count of 1 shows that the second run did not add another receiver.
    const struct {
        const char* what;
        std::string script;
        std::vector<std::int32_t> probes;
    } cases[] = {
        {"the state at once, then nothing more",
         script({setGauge(3), gauge(false), probeG(), setGauge(4), probeG()}), {3, 3}},
        {"permanent: every later message",
         script({setGauge(3), gauge(true), probeG(), setGauge(4), probeG(), setGauge(5), probeG()}), {3, 4, 5}},
        {"permanent, run twice: one receiver",
         script({element("CCmdRepeat", "<RepeatCount>2</RepeatCount><AbortOnFailure>1</AbortOnFailure>"
                                       "<CommandRepeat TYPE=\"CCmdTSTGaugeToVariable\"><Variable>\"g\"</Variable>"
                                       "<Permanent>1</Permanent></CommandRepeat>"),
                 setGauge(6), probeG(), element("CCmdTSTGaugeReceivers"), element("CCmdTSTProbe", "<Value ALIAS=\"n\">0</Value>")}),
         {6, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCmdTSTProbe::clear();
        // A receiver left over from an earlier row would distort the count that the last row
        // probes, so the test stops here if there is one.
        ASSERT_EQ(CMsgTSTGauge::getReceiverCount(), 0);
        RecordingClient client;
        run(c.script, client);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(CCmdTSTProbe::values(), c.probes);
        // The script and its commands are gone, and with them every receiver.
        EXPECT_EQ(CMsgTSTGauge::getReceiverCount(), 0);
    }
}
