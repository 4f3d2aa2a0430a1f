// libFuzzer target of the PC data exchange on protocol id 4: the parts of an input are the
// requests of one tool, handed to the data exchange's service one after the other as the link
// hands them, over the folder devices of a data root and the stitch devices. So a request
// stores a file that a later one lists, loads, renames or deletes, under paths of any form;
// a store's design for stitching out is let go unread (no embroidery side takes it). The
// service's time goes on while a command runs, past its time-out. Each request gets at most
// one reply, each reply is one whole frame, nothing is written outside the data root, and the
// service takes requests again after the input.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ServiceFuzz.h"
#include "machine/ADX/CADXInputStream.h"
#include "machine/ADX/CADXMsgBusClient.h"
#include "machine/ADX/CService.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "persistence/SDDWin32/CWin32FsDevice.h"
#include "ui/UICSew/CSewStitchDevices.h"

using ADX::CService;

namespace {

constexpr std::uint8_t kId = 4;
// The folders of the folder devices, made anew for each input.
const char* const kFolders[] = {"PC_CARD/Backup", "EBY_PC_CARD", "STITCH_PC_CARD", "EmbroideryUserDesigns/MyDesign"};

void makeFolders()
{
    for (const char* folder : kFolders) std::filesystem::create_directories(fuzzing::dataRoot() / folder);
}

struct Fixture {
    Fixture()
    {
        makeFolders();
        auto* devices = new SDD::CDeviceMGR;
        SDDI::IDeviceMGR::setInstance(devices);
        SDDWin32::CWin32FsDevice::createDevices(*devices, fuzzing::dataRoot());
        UICSew::CSewStitchDevice::createDevices(*devices, fuzzing::dataRoot());
        adx.run([&] {
            busClient = new ADX::CADXMsgBusClient(thread);
            service = new CService(*busClient, thread);
            service->start();
        });
    }
    // Whether the service waits for the next request with nothing left to do.
    bool accepting()
    {
        bool waits = false;
        adx.run([&] { waits = service->isInState(CService::kAcceptCommand); });
        return waits;
    }
    fuzzing::ProtocolDouble protocol;
    OXF::OMThread* thread = fuzzing::startedThread("ADX", 23);
    fuzzing::OnThread adx{thread};
    ADX::CADXMsgBusClient* busClient = nullptr;
    CService* service = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    const std::vector<std::string> requests = fuzzing::splitParts(data, size, 16);
    std::size_t replies = 0;
    for (const std::string& request : requests) {
        fixture->protocol.deliver(kId, request);
        // A command ends on the device's thread, or by its time-out, or is answered by the
        // service at once; an acknowledgement that nothing awaits gets no reply. Time goes
        // on until one of them, at most a minute of it.
        for (int step = 0; step < 6000; ++step) {
            if (fixture->protocol.sentWithin(kId, replies + 1, std::chrono::milliseconds(step < 50 ? 1 : 0))) break;
            if (step > 0 && fixture->accepting() && !fixture->protocol.sentWithin(kId, replies + 1, std::chrono::milliseconds(0))) {
                break;
            }
            fuzzing::tick(1);
        }
        if (fixture->protocol.sentWithin(kId, replies + 1, std::chrono::milliseconds(0))) ++replies;
    }
    // Whatever came, the service takes requests again.
    for (int step = 0; step < 60000 && !fixture->accepting(); ++step) fuzzing::tick(1);
    fuzzing::check(fixture->accepting());

    std::size_t count = 0;
    for (const std::string& reply : fixture->protocol.takeSent(kId, &count)) {
        std::size_t offset = 0;
        std::uint32_t length = 0;
        std::string error;
        fuzzing::check(ADX::CADXInputStream::findFrame(reply, offset, length, error) && offset == 8 &&
                       offset + length == reply.size());
    }
    fuzzing::check(count <= requests.size());
    // Only the devices' folders hold what was stored.
    for (const auto& entry : std::filesystem::directory_iterator(fuzzing::dataRoot())) {
        const std::string name = entry.path().filename().string();
        fuzzing::check(name == "PC_CARD" || name == "EBY_PC_CARD" || name == "STITCH_PC_CARD" || name == "EmbroideryUserDesigns" ||
                       name == "SEW");
    }
    fuzzing::clearDataRoot();
    makeFolders();
    return 0;
}
