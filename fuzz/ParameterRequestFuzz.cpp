// libFuzzer target of the parameter controller's requests on protocol id 1: the parts of an
// input are the messages of one tool, handed to the controller on its thread as the link hands
// them. A stand-in for the public parameter sets takes every change request and announces the
// value, as a set does. Every answer is one string "4 <id> <value>" of a parameter the tool
// listens to, and when the tool goes its listening ends.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ServiceFuzz.h"
#include "parameters/PAC/CParameterController.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CVariant.h"

using PAC::CParameterController;

namespace {

std::int32_t word(const std::string& message, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(message[at + std::size_t(i)]);
    return static_cast<std::int32_t>(value);
}

// Takes every change request and announces its parameter.
class SetStandIn : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                   public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    SetStandIn() { subscribeAll(true); }
    void receive(const PARI::CMsgPARChangeParameter& message) override
    {
        if (!message.getParameter().isNull()) CMsgPARParameterChangedSender::send(message.getParameter());
    }
};

struct Fixture {
    Fixture()
    {
        sets.run([&] {
            standIn = new SetStandIn;
            // Values of each kind announced before the tool comes.
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender announce;
            announce.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(307, new PARI::CVariant(std::int32_t(900)))));
            announce.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(84, new PARI::CVariant(true))));
            announce.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(284, new PARI::CVariant(std::string("dealer")))));
        });
        pac.run([&] {
            controller = new CParameterController(thread);
            fuzzing::check(controller->open(protocol) && controller->startBehavior());
        });
        sets.settle();
    }
    fuzzing::ProtocolDouble protocol;
    fuzzing::OnThread sets{fuzzing::startedThread("PAR")};
    OXF::OMThread* thread = fuzzing::startedThread("PAC");
    fuzzing::OnThread pac{thread};
    SetStandIn* standIn = nullptr;
    CParameterController* controller = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    std::set<std::int32_t> listened;
    for (std::string& message : fuzzing::splitParts(data, size, 32)) {
        if (message.size() >= 8 && word(message, 0) == CParameterController::Listen) listened.insert(word(message, 4));
        fixture->protocol.deliver(CParameterController::protocolId, std::move(message));
        // The request, the stand-in's announcement and the controller's answer to it.
        fixture->pac.settle();
        fixture->sets.settle();
        fixture->pac.settle();
    }
    for (const std::string& answer : fixture->protocol.takeSent(CParameterController::protocolId)) {
        fuzzing::check(answer.size() >= 2);
        const std::size_t length = static_cast<unsigned char>(answer[0]) | static_cast<unsigned char>(answer[1]) << 8;
        fuzzing::check(answer.size() == 2 + length);
        const std::string text = answer.substr(2);
        fuzzing::check(text.compare(0, 2, CParameterController::kAnswerPrefix) == 0);
        const std::size_t blank = text.find(' ', 2);
        fuzzing::check(blank != std::string::npos);
        const std::int32_t id = std::stoi(text.substr(2, blank - 2));
        fuzzing::check(PARI::CParamInfo::exists(id) && listened.count(id) == 1);
    }
    // The tool goes: a change after it reaches no listener.
    fixture->protocol.disconnect();
    fixture->pac.settle();
    fixture->sets.run([] {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender announce;
        announce.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(307, new PARI::CVariant(std::int32_t(900)))));
    });
    fixture->pac.settle();
    fuzzing::check(fixture->protocol.takeSent(CParameterController::protocolId).empty());
    return 0;
}
