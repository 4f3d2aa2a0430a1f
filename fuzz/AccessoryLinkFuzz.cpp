// libFuzzer target of the accessory link on its UART: the accessory connects (it answers a
// ping), then the parts of an input are the bytes it sends, 10 ms apart: packages in any
// framing, of protocol 0 (identification), 1 (parameter reads and writes, scripts) and any
// other. A stand-in for the parameter service announces every change it is asked for. Then the
// link's time goes on past every time-out and the accessory falls silent. Everything the machine
// writes is a whole short package with no start byte but its first, and the link ends
// disconnected.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "ServiceFuzz.h"
#include "app/ClassRegistrations.h"
#include "emulator/PFE/CUartOutputPoint.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "machine/BCP/CBCPMGR.h"
#include "machine/BCP/CBCPUART.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "support/StepOutcome.h"
#include "system/SYMI/CConfirmationToken.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

const Bytes kPing = {0xAA, 0x00, 0x00, 0x01, 0x00};

// The accessory's end of the UART: it keeps what the machine writes and, while asked to,
// answers each ping.
class Accessory : public PFE::CUartOutputPoint {
public:
    void send(const Bytes& bytes) { reader().supply(bytes); }
    std::vector<Bytes> take()
    {
        std::lock_guard guard(m_mutex);
        return std::exchange(m_writes, {});
    }
    bool answerPings = false;

protected:
    void onWritten(std::int32_t length) override
    {
        const Bytes bytes = fetchCommand(length);
        {
            std::lock_guard guard(m_mutex);
            m_writes.push_back(bytes);
        }
        if (answerPings && bytes == kPing) send(kPing);
    }

private:
    std::mutex m_mutex;
    std::vector<Bytes> m_writes;
};

class Supply : public IOPI::IDigitalOutput {
public:
    std::int32_t getRangeMax() override { return 1; }
    std::int32_t getRangeMin() override { return 0; }
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    bool setValue(std::uint32_t) override { return true; }
};

// Announces every parameter it is asked to change, as the public sets do.
class ParameterService : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                         public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    ParameterService() { subscribeAll(true); }
    void receive(const PARI::CMsgPARChangeParameter& message) override
    {
        if (!message.getParameter().isNull()) CMsgPARParameterChangedSender::send(message.getParameter());
    }
};

// A whole short package: start byte, header, the payload its length gives; no other AA.
bool isPackage(const Bytes& bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xAA || bytes[2] > 0x7F || bytes[3] > 0x7F) return false;
    if (bytes.size() != 4 + std::size_t(bytes[2]) * 128 + bytes[3]) return false;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] == 0xAA) return false;
    }
    return true;
}

struct Fixture {
    Fixture()
    {
        std::filesystem::create_directories(fuzzing::dataRoot() / "PC_CARD");
        FSAWin32::CZipFileContainer::registerContainerType();
        MAIN::registerClasses();
        IOPMgr::CIOPointMGR::create();
        IOPI::IIOPointMGR::getInstance()->registerIOPoint("uartPS2", &accessory);
        IOPI::IIOPointMGR::getInstance()->registerIOPoint(BCP::CBCPMGR::supplyOutputName, static_cast<IOPI::IDigitalOutput*>(&supply));
        parameters.run([&] {
            service = new ParameterService;
            // Values for the reads, of each kind.
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender announce;
            announce.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(696, new PARI::CVariant(std::int32_t(0)))));
            announce.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(54, new PARI::CVariant(true))));
            announce.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(300, new PARI::CVariant(2.5f))));
            announce.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(284, new PARI::CVariant(std::string("dealer")))));
        });
        manager = new BCP::CBCPMGR;
        manager->registerWithThreadMgr();
        bcp = new fuzzing::OnThread(manager->THMI::IThreadOwner::getThread());
        bcp->run([&] {
            manager->doCreateSubSystem();
            fuzzing::check(manager->doResolveRelations() && manager->doReadConfiguration());
            manager->doInitialize(token());
            manager->doEnterRunMode(SYMI::Sewing, SYMI::Default, token());
            manager->doStart();
        });
        settle();
    }
    SYMI::CConfirmationTokenPtr token() { return SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)); }
    // Lets the link take what its events lead to: it reads the accessory's bytes in steps, an
    // event each, so until every byte supplied has been read, and two rounds more.
    void settle()
    {
        for (int round = 0; round < 100000 && accessory.reader().available() > 0; ++round) bcp->settle();
        for (int round = 0; round < 2; ++round) {
            bcp->settle();
            parameters.settle();
        }
    }
    void advance(int ms, int step = 10)
    {
        for (int done = 0; done < ms; done += step) {
            fuzzing::tick(step / 10);
            settle();
        }
    }
    bool linkIs(BCP::CBCPUART::State state)
    {
        bool in = false;
        bcp->run([&] { in = manager->getUART()->isIn(state); });
        return in;
    }

    bool framework = (fuzzing::ticks(), true);
    Accessory accessory;
    Supply supply;
    testing_support::StepOutcome outcome;
    fuzzing::OnThread parameters{fuzzing::startedThread("PAR")};
    ParameterService* service = nullptr;
    BCP::CBCPMGR* manager = nullptr;
    fuzzing::OnThread* bcp = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    fixture->accessory.answerPings = true;
    for (int i = 0; i < 100 && !fixture->linkIs(BCP::CBCPUART::connected); ++i) fixture->advance(100, 100);
    fixture->accessory.answerPings = false;
    fuzzing::check(fixture->linkIs(BCP::CBCPUART::connected));

    for (const std::string& part : fuzzing::splitParts(data, size, 32)) {
        fixture->accessory.send(Bytes(part.begin(), part.end()));
        fixture->advance(10);
    }
    // Past the parameter writes' time-out, then silent until the link disconnects.
    fixture->advance(6000, 500);
    fixture->advance(4000, 500);
    fixture->advance(100, 100);
    for (const Bytes& written : fixture->accessory.take()) fuzzing::check(isPackage(written));
    fuzzing::check(fixture->linkIs(BCP::CBCPUART::disconnected) || fixture->linkIs(BCP::CBCPUART::wait) ||
                   fixture->linkIs(BCP::CBCPUART::waitanswer));
    fuzzing::clearDataRoot();
    std::filesystem::create_directories(fuzzing::dataRoot() / "PC_CARD");
    return 0;
}
