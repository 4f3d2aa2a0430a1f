// libFuzzer target of the message gateway's requests on protocol id 3, with every class of the
// program registered: the parts of an input are the messages of one tool (subscriptions, the
// text before an object, object XML of any class), handed to the gateway on its thread as the
// link hands them. Each request gets exactly one reply, "OK..." or "ERROR ..."; what else comes
// is a subscribed message as object XML. When the tool goes, its subscriptions end.
#include <cstdint>
#include <string>
#include <vector>

#include "ServiceFuzz.h"
#include "app/ClassRegistrations.h"
#include "messaging/MGC/CMessageGateway.h"

using MGC::CMessageGateway;

namespace {

struct Fixture {
    Fixture()
    {
        MAIN::registerClasses();
        runner.run([&] {
            gateway = new CMessageGateway(thread);
            fuzzing::check(gateway->open(protocol));
        });
    }
    fuzzing::ProtocolDouble protocol;
    OXF::OMThread* thread = fuzzing::startedThread("MGC");
    fuzzing::OnThread runner{thread};
    CMessageGateway* gateway = nullptr;
};

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    const std::vector<std::string> requests = fuzzing::splitParts(data, size, 16);
    std::size_t replies = 0;
    for (const std::string& request : requests) {
        fixture->protocol.deliver(CMessageGateway::protocolId, request);
        fixture->runner.settle();
        for (const std::string& sent : fixture->protocol.takeSent(CMessageGateway::protocolId)) {
            if (startsWith(sent, "<")) continue;
            fuzzing::check(sent == "OK" || startsWith(sent, "OK ") || startsWith(sent, "ERROR "));
            ++replies;
        }
    }
    fuzzing::check(replies == requests.size());
    fixture->protocol.disconnect();
    fixture->runner.settle();
    fuzzing::check(fixture->gateway->getSubscriptionCount() == 0);
    return 0;
}
