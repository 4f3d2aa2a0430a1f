// libFuzzer target of the display snapshot service on protocol id 85: the parts of an input
// are the requests of one tool (snapshots, clicks, probes, anything else), handed to the
// service as the link hands them, with a display thing on the window thread. Each snapshot,
// click and probe is answered once and in order (a snapshot's header names the display thing's
// size and the probe answers 256), anything else not at all, and the service goes on: a probe
// sent after the input is answered.
#include <cstdint>
#include <string>
#include <vector>

#include "ServiceFuzz.h"
#include "framework/THMI/IWinThread.h"
#include "machine/DSS/CDisplaySnapShot.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegThing.h"
#include "support/FakeDisplayManagers.h"
#include "ui/UUII/CUUIDisplayWindow.h"
#include "ui/UUII/CUUIWinThreadHolder.h"
#include "ui/UUII/IUUIMGR.h"

using DSS::CDisplaySnapShot;

namespace {

constexpr std::uint8_t kId = CDisplaySnapShot::protocolId;

using WindowManager = testing_support::FakeWindowManager;
using UIManager = testing_support::FakeUIManager;

// The owner of the window thread, as the display's manager is.
class WindowOwner : public THMI::IThreadOwner {
public:
    std::string getName() const override { return "UUI"; }
    std::uint32_t getPriority() const override { return 29; }
    bool runsOnWindowThread() const override { return true; }
};

std::uint32_t word(const std::string& message, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(message[at + std::size_t(i)]);
    return value;
}

struct Fixture {
    Fixture()
    {
        fuzzing::ticks();
        if (!THM::CThreadMgr::exists()) THM::CThreadMgr::create();
        THMI::IWinThread::setInstance(new UUII::CUUIWinThreadHolder);
        THM::CThreadMgr::instance().registerThreadOwner(&windowOwner);
        window = new fuzzing::OnThread(windowOwner.getThread());
        window->run([&] {
            PegThing::SetScreenPtr(&screen);
            windows.display = &thing;
        });
        ui.setWindowManager(&windows);
        dss.run([&] {
            service = new CDisplaySnapShot(thread);
            fuzzing::check(service->open(&display, protocol) && service->startBehavior());
        });
    }
    fuzzing::ProtocolDouble protocol;
    WindowOwner windowOwner;
    fuzzing::OnThread* window = nullptr;
    L32Screen screen{PegRect(0, 0, 479, 271)};
    PegThing thing{PegRect(100, 50, 299, 149)};
    WindowManager windows;
    UIManager ui;
    UUII::CUUIDisplayWindow display{&ui};
    OXF::OMThread* thread = fuzzing::startedThread("DSS", 24);
    fuzzing::OnThread dss{thread};
    CDisplaySnapShot* service = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    std::vector<std::string> requests = fuzzing::splitParts(data, size, 16);
    std::vector<std::uint32_t> answered;  // the commands answered, in order
    for (const std::string& request : requests) {
        if (request.size() < 4) continue;
        const std::uint32_t command = word(request, 0);
        if (command == CDisplaySnapShot::Snapshot || command == CDisplaySnapShot::Probe ||
            (command == CDisplaySnapShot::Click && request.size() >= 16)) {
            answered.push_back(command);
        }
    }
    // A probe after the input shows that the service goes on.
    requests.push_back(std::string("\x02\x00\x00\x00", 4));
    answered.push_back(CDisplaySnapShot::Probe);
    for (std::string& request : requests) fixture->protocol.deliver(kId, std::move(request));
    fixture->protocol.waitForSent(kId, answered.size());
    fixture->dss.settle();
    std::size_t count = 0;
    const std::vector<std::string> replies = fixture->protocol.takeSent(kId, &count);
    fuzzing::check(count == answered.size());
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const std::string& reply = replies[i];
        switch (answered[i]) {
        case CDisplaySnapShot::Snapshot:
            fuzzing::check(reply.size() > 10 && word(reply, 2) == (200u | 100u << 16));
            break;
        case CDisplaySnapShot::Click: fuzzing::check(reply == std::string(4, '\0')); break;
        default: fuzzing::check(reply.size() == 4 && word(reply, 0) == CDisplaySnapShot::kProbeAnswer);
        }
    }
    return 0;
}
