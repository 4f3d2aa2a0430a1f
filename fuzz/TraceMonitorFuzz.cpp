// libFuzzer target of the trace monitor's commands on protocol id 81: the parts of an input
// are the messages of one tool, each handed to the trace controller on its thread as the link
// hands it (the first connects the monitor). Each complete command gets exactly its replies, of
// its kinds and in order; an incomplete or unknown one gets none. When the tool goes, every
// channel level is back at its default.
#include <cstdint>
#include <string>
#include <vector>

#include "ServiceFuzz.h"
#include "framework/TCSI/ITraceController.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "system/TCS/CProtokollCallbacks.h"
#include "system/TCS/CTraceController.h"
#include "system/TCS/MonitorProtocol.h"
#include "system/TCS/TraceChannel.h"

namespace monitor = TCS::MonitorProtocol;

namespace {

std::uint32_t word(const std::string& message, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(message[at + std::size_t(i)]);
    return value;
}

// The reply kinds a command message gets.
std::vector<std::uint32_t> repliesOf(const std::string& message)
{
    if (message.size() < 4) return {};
    switch (word(message, 0)) {
    case monitor::cmdConnect: return {monitor::replyChannels, monitor::replyThreads, monitor::replyObservables};
    case monitor::cmdObservables: return {monitor::replyObservables};
    case monitor::cmdReactives: return {monitor::replyReactives};
    case monitor::cmdAlive: return {monitor::replyAlive};
    default: return {};
    }
}

struct Fixture {
    Fixture()
    {
        fuzzing::dataRoot();
        runner.run([&] {
            controller = new TCS::CTraceController(thread);
            TCSI::setTraceController(controller);
            monitorCB.setTraceController(controller);
            traceCB.setTraceController(controller);
            fuzzing::check(controller->startBehavior());
            controller->setTracePort(protocol.registerProtokollCB(monitor::tracePortId, &traceCB));
            controller->setMonitorPort(protocol.registerProtokollCB(monitor::monitorPortId, &monitorCB));
        });
    }
    fuzzing::ProtocolDouble protocol;
    OXF::OMThread* thread = fuzzing::startedThread("TCS", 26);
    fuzzing::OnThread runner{thread};
    TCS::CMonitorCB monitorCB;
    TCS::CTraceCB traceCB;
    TCS::CTraceController* controller = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    std::vector<std::uint32_t> expected;
    for (std::string& message : fuzzing::splitParts(data, size, 32)) {
        for (std::uint32_t kind : repliesOf(message)) expected.push_back(kind);
        fixture->protocol.deliver(monitor::monitorPortId, std::move(message));
        fixture->runner.settle();
    }
    std::size_t count = 0;
    const std::vector<std::string> replies = fixture->protocol.takeSent(monitor::monitorPortId, &count);
    fuzzing::check(count == expected.size());
    for (std::size_t i = 0; i < replies.size(); ++i) {
        fuzzing::check(replies[i].size() >= 4 && word(replies[i], 0) == expected[i]);
    }
    fixture->protocol.takeSent(monitor::tracePortId);

    // The tool goes; the levels it set go with it.
    fixture->protocol.disconnect();
    fixture->runner.settle();
    fuzzing::check(!fixture->controller->isConnected());
    fuzzing::check(TCS::traceChannel().getLevel() == TCS::traceChannel().getDefaultLevel());
    return 0;
}
