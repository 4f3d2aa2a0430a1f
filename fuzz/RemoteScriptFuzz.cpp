// libFuzzer target of the remote script interpreter, with every class of the program
// registered: the first part of an input is a script, sent framed on protocol id 2, whose
// command objects are built and carried out; the other parts are requests on id 22 (list,
// read and set the running script's variables), each after a few ticks of the script's time.
// Then "$abort" ends the script if it still runs (its time going on as it ends). The script is answered exactly once, with a
// whole answer frame; every answer on id 22 is a row of strings.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ServiceFuzz.h"
#include "app/ClassRegistrations.h"
#include "commands/CSI/CCommandScriptInterpreter.h"

using CSI::CCommandScriptInterpreter;

namespace {

constexpr std::uint8_t kScripts = CCommandScriptInterpreter::protocolId;
constexpr std::uint8_t kVariables = 22;

std::string frame(const std::string& script)
{
    char length[16];
    std::snprintf(length, sizeof length, "%10u", static_cast<unsigned>(script.size()));
    return CCommandScriptInterpreter::kCommandTag + std::string(length) + script + CCommandScriptInterpreter::kCommandEndTag;
}

// A message of one string with its 16-bit length.
std::string stringMessage(const std::string& text)
{
    const std::string bounded = text.substr(0, 0xFFFF);
    return std::string{static_cast<char>(bounded.size() & 0xFF), static_cast<char>(bounded.size() >> 8)} + bounded;
}

bool isRowOfStrings(const std::string& message)
{
    std::size_t at = 0;
    while (at < message.size()) {
        if (message.size() - at < 2) return false;
        const std::size_t length = static_cast<unsigned char>(message[at]) | static_cast<unsigned char>(message[at + 1]) << 8;
        at += 2 + length;
    }
    return at == message.size();
}

bool isAnswerFrame(const std::string& answer)
{
    const std::string start = CCommandScriptInterpreter::kResponseTag;
    const std::string end = CCommandScriptInterpreter::kResponseEndTag;
    if (answer.size() < start.size() + 10 + end.size() || answer.compare(0, start.size(), start) != 0 ||
        answer.compare(answer.size() - end.size(), end.size(), end) != 0) {
        return false;
    }
    const std::size_t length = std::stoul(answer.substr(start.size(), 10));
    return answer.size() == start.size() + 10 + length + end.size();
}

struct Fixture {
    Fixture()
    {
        fuzzing::dataRoot();
        MAIN::registerClasses();
        runner.run([&] {
            interpreter = new CCommandScriptInterpreter(thread);
            fuzzing::check(interpreter->open(protocol) && interpreter->startBoth());
        });
    }
    fuzzing::ProtocolDouble protocol;
    OXF::OMThread* thread = fuzzing::startedThread("CSI", 19);
    fuzzing::OnThread runner{thread};
    CCommandScriptInterpreter* interpreter = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    std::vector<std::string> parts = fuzzing::splitParts(data, size, 16);
    fixture->protocol.deliver(kScripts, frame(parts[0]));
    for (std::size_t i = 1; i < parts.size(); ++i) {
        fixture->runner.settle();
        fuzzing::tick(5);
        fixture->protocol.deliver(kVariables, stringMessage(parts[i]));
    }
    fixture->runner.settle();
    fixture->protocol.deliver(kVariables, stringMessage("$abort 1"));
    // An aborted command may end on its next tick: time goes on, up to an hour of it.
    for (int step = 0; step < 360 && !fixture->protocol.sentWithin(kScripts, 1, std::chrono::milliseconds(2)); ++step) {
        fuzzing::tick(1000);
    }
    fixture->protocol.waitForSent(kScripts, 1);
    fixture->runner.settle();

    std::size_t count = 0;
    const std::vector<std::string> answers = fixture->protocol.takeSent(kScripts, &count);
    fuzzing::check(count == 1 && isAnswerFrame(answers.at(0)));
    for (const std::string& answer : fixture->protocol.takeSent(kVariables)) fuzzing::check(isRowOfStrings(answer));
    fuzzing::check(fixture->interpreter->getExecuter() == nullptr);
    return 0;
}
