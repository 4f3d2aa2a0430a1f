/*
 * Carries out the embroidery script commands. Those built on CHoopStatusWaitCmd subscribe, send an
 * order and end at the first hoop status or at the timeout. CCmdEBYGetHoopPosition answers at once
 * from the hoop object. CCmdEBYLoadDesign works through a chain of requests: the device, its
 * catalog, folder by folder to the entry, then a reader, whose bytes go out through
 * CEBYMsgBusClient. Its answers arrive through a CLoadDesignAnswers object, which outlives the
 * command while requests are open, and m_ended lets only the first result of a run be reported.
 */
#include "interfaces/EBYI/EmbroideryCommands.h"

#include <mutex>

#include "commands/CMDI/CCmdSession.h"
#include "framework/UTIL/StringUtil.h"
#include "interfaces/EBYI/CEBYMsgBusClient.h"
#include "interfaces/EBYI/IEbyHoop.h"
#include "interfaces/EBYI/TraceChannel.h"
#include "persistence/FSAI/CMemoryReader.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/PCC/CCatalogNode.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "persistence/SDDI/IDeviceMGR.h"
#include "persistence/SDDI/IDeviceNotificationCB.h"
#include "persistence/SDDI/ILogicDeviceClientCB.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IStreamer.h"
#include "serialisation/SERI/Serialize.h"

namespace EBYI {

// ---- waiting for a hoop status

void CHoopStatusWaitCmd::execute()
{
    // Subscribed before the order goes out, so that a status sent in quick answer is not missed.
    // If the order cannot be sent, finish takes the subscription back.
    m_status.subscribe();
    if (!sendOrder()) {
        finish(false);
        return;
    }
    if (waitMs() > 0) startTimeout(waitMs());
}

// The first status received while the command runs decides, whatever caused it: for a hoop
// detection MovingStatus 1 succeeds, and another value fails at once instead of waiting for a
// later status.
void CHoopStatusWaitCmd::onStatus(const CMsgEBYHoopStatus& status)
{
    if (!isRunning()) return;
    finish(isSuccess(status));
}

void CHoopStatusWaitCmd::onTimeout() { finish(false); }

// Unsubscribes before it reports, so that no further status reaches a command that has ended.
void CHoopStatusWaitCmd::finish(bool successful)
{
    m_status.unsubscribe();
    if (successful) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CCmdEBYMoveHoopToDefinedPosition::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "PositionId", m_positionId);
    SERI::streamOptional(c, "MoveTimeoutMs", m_moveTimeoutMs, 0);
}

bool CCmdEBYMoveHoopToDefinedPosition::sendOrder()
{
    // Without a hoop no move can be made: a failure, not the success of a move never tried.
    if (IEbyHoop::getInstance() == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "CCmdEBYMoveHoopToDefinedPosition: no hoop, position ", m_positionId, " not reached");
        return false;
    }
    m_sender.get().send(m_positionId);
    return true;
}

void CCmdEBYMoveModuleRelative::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "OffsetX", m_offsetX);
    SERI::stream(c, "OffsetY", m_offsetY);
}

bool CCmdEBYMoveModuleRelative::sendOrder()
{
    // The order takes an absolute position, so the offsets need a known one: with no status yet
    // the command fails at once. A last position of (100, 50) with offsets (-20, 5) sends (80,
    // 55).
    const MMU::CRcPtrConst<CMsgEBYHoopStatus> last = CMsgEBYHoopStatus::getLatest();
    if (last.isNull()) return false;
    // Added as unsigned, because overflow of a signed sum is undefined; 2147483647 + 1 wraps to
    // -2147483648.
    const auto sum = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    };
    m_sender.get().send(sum(last->getPosInHoopX(), m_offsetX), sum(last->getPosInHoopY(), m_offsetY));
    return true;
}

void CCmdEBYClearHoopStatus::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "PositionX", m_positionX);
    SERI::stream(c, "PositionY", m_positionY);
}

void CCmdEBYGetHoopPosition::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "CmdId", m_cmdId);
    SERI::stream(c, "PositionX", m_positionX);
    SERI::stream(c, "PositionY", m_positionY);
}

// Without a hoop the command fails and leaves both variables untouched. Every later path stores
// both, so unavailable positions or an unknown id, such as 3, store 0 in each and then fail.
void CCmdEBYGetHoopPosition::execute()
{
    IEbyHoop* hoop = IEbyHoop::getInstance();
    if (hoop == nullptr) {
        notifyFailed();
        return;
    }
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool successful = true;
    // Id 6 is read before arePositionsAvailable is asked, so it is answered even when the other
    // positions are not.
    if (m_cmdId == 6) {
        x = hoop->getPosition6X();
        y = hoop->getPosition6Y();
    } else if (!hoop->arePositionsAvailable()) {
        successful = false;
    } else {
        switch (m_cmdId) {
        case 0: {
            x = hoop->getCurrentX();
            const MMU::CRcPtrConst<CMsgEBYHoopStatus> last = CMsgEBYHoopStatus::getLatest();
            y = last.isNull() ? hoop->getCurrentY() : last->getPosInHoopY();
            break;
        }
        case 1: x = hoop->getPosition1X(); y = hoop->getPosition1Y(); break;
        case 2: x = hoop->getPosition2X(); y = hoop->getPosition2Y(); break;
        case 4: x = hoop->getPosition4X(); y = hoop->getPosition4Y(); break;
        case 5: x = hoop->getPosition5X(); y = hoop->getPosition5Y(); break;
        default: successful = false; break;
        }
    }
    storeVariable(m_positionX, x);
    storeVariable(m_positionY, y);
    if (successful) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

// ---- loading a design

namespace {

constexpr std::int32_t kInfo = TCSI::Level::Info;
constexpr std::int32_t kWarning = TCSI::Level::Warning;

// The bytes of an entry's content, read as a plain serialisable.
class CContentBytes : public SERI::ISerializable {
public:
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override
    {
        char byte = 0;
        while (streamer.getState() == SERI::IStreamer::kStateGood) {
            streamer.readChar(byte);
            // Asked again after the read, because the read that meets the end brings no byte;
            // without this check a stray one would be appended.
            if (streamer.getState() != SERI::IStreamer::kStateGood) break;
            bytes += byte;
        }
        return streamer;
    }
    const char* getName() const override { return "Content"; }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override { return streamer; }

    std::string bytes;
};

std::string upper(std::string text)
{
    UTIL::toUpper(text);
    return text;
}

}  // namespace

// The device manager's and the device's answers to one run of a CCmdEBYLoadDesign. The
// command lets go of it when it ends, is terminated or destroyed; answers that come later are
// dropped, and the last of them deletes it.
class CLoadDesignAnswers : public SDDI::IDeviceNotificationCB, public SDDI::ILogicDeviceClientCB {
public:
    explicit CLoadDesignAnswers(CCmdEBYLoadDesign& command) : m_command(&command) {}

    // Before every request made with this as its callback.
    void expectAnswer()
    {
        std::lock_guard lock(m_lock);
        ++m_pending;
    }
    // The caller must drop its pointer, as this may be deleted here. A call from another thread
    // waits for a running answer to finish; a call from within an answer finds that answer still
    // counted, so the deletion is left to answer.
    void detach()
    {
        bool last = false;
        {
            std::lock_guard lock(m_lock);
            m_command = nullptr;
            last = m_pending == 0;
        }
        if (last) delete this;
    }

    void deviceNotificationReceiveDeviceList(SDDI::CDeviceEnumerator*) override {}
    void deviceNotificationOnActivated(SDDI::ILogicDevice*) override {}
    void deviceNotificationOnPassivated(SDDI::ILogicDevice*) override {}
    void deviceNotificationReceiveDevice(SDDI::ILogicDevice* device) override
    {
        answer([&](CCmdEBYLoadDesign& c) { c.receiveDevice(device); });
    }

    void logicDeviceCatalogChanged(const MMU::CRcPtr<PCC::CCatalogFolder>&) override {}
    void logicDeviceError() override
    {
        answer([](CCmdEBYLoadDesign& c) { c.receiveError(); });
    }
    void logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry) override
    {
        answer([&](CCmdEBYLoadDesign& c) { c.visitEntry(MMU::CRcPtrConst<PCC::CCatalogEntry>(entry.get())); });
    }
    // An answer the command has no use for is still counted off; otherwise the count would not
    // reach 0 and the object would not be deleted.
    void logicDeviceReceiveEntryName(const std::string&) override { answer([](CCmdEBYLoadDesign&) {}); }
    void logicDeviceReceiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder) override
    {
        answer([&](CCmdEBYLoadDesign& c) { c.receiveFolder(folder); });
    }
    void logicDeviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader) override
    {
        answer([&](CCmdEBYLoadDesign& c) { c.receiveReader(reader); });
    }
    void logicDeviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>&) override { answer([](CCmdEBYLoadDesign&) {}); }
    void logicDeviceSuccess() override
    {
        answer([](CCmdEBYLoadDesign&) {
            QEL_TRACE(traceChannel(), kInfo, TCSI::Category::Default, "CCmdLoadEbyData::logicDeviceSuccess");
        });
    }

private:
    ~CLoadDesignAnswers() override = default;

    // Hands the answer to the command while it holds this; the command cannot go meanwhile.
    template <class F>
    void answer(F&& handle)
    {
        bool last = false;
        {
            std::lock_guard lock(m_lock);
            if (m_command != nullptr) handle(*m_command);
            // Counted down only after the handler, so that a detach made inside it does not delete
            // this while the lock is held and the call is running.
            if (m_pending > 0) --m_pending;
            last = m_command == nullptr && m_pending == 0;
        }
        // Done outside the lock's scope, because the mutex is a member and must be released before
        // it is destroyed.
        if (last) delete this;
    }

    // Recursive because handlers run under it and may come back on the same thread: receiveDevice
    // calls expectAnswer, and a request may be answered within its own call.
    std::recursive_mutex m_lock;
    CCmdEBYLoadDesign* m_command;
    std::int32_t m_pending = 0;
};

CCmdEBYLoadDesign::CCmdEBYLoadDesign() = default;

CCmdEBYLoadDesign::~CCmdEBYLoadDesign() { detachAnswers(); }

void CCmdEBYLoadDesign::serialize(SERI::ISerContext& c) { SERI::stream(c, "Path", m_path); }

void CCmdEBYLoadDesign::detachAnswers()
{
    if (m_answers != nullptr) m_answers->detach();
    m_answers = nullptr;
}

// Reports the first result and ignores later ones. The answers object stays attached until the
// next execute, termination or the destructor lets go of it; until then m_ended keeps late answers
// from acting.
void CCmdEBYLoadDesign::end(bool successful)
{
    if (m_ended) return;
    m_ended = true;
    if (successful) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CCmdEBYLoadDesign::execute()
{
    // The answers of a former run are cut off first, so that they cannot act on the state being
    // reset here.
    detachAnswers();
    m_ended = m_found = m_atRoot = false;
    m_device = nullptr;
    m_entry = nullptr;
    const std::size_t slash = m_path.find('/');
    if (slash == std::string::npos) {
        QEL_TRACE(traceChannel(), kWarning, TCSI::Category::Default, "CCmdLoadEbyData::onExecute: no deviceName found <", m_path,
                  "> (no / character found)");
        end(false);
        return;
    }
    // For usb/Designs/Flowers/rose.ebs the device is usb, the folder path Designs/Flowers and the
    // file name ROSE.EBS; for usb/rose.ebs the folder path is empty.
    m_deviceName = m_path.substr(0, slash);
    const std::string rest = m_path.substr(slash + 1);
    const std::size_t last = rest.rfind('/');
    m_folderPath = last == std::string::npos ? std::string() : rest.substr(0, last);
    m_fileName = upper(last == std::string::npos ? rest : rest.substr(last + 1));
    // An empty folder path has two meanings, told apart by this flag: the design lies in the root,
    // which is not yet listed, or the target folder has been reached.
    m_atRoot = m_folderPath.empty();
    QEL_TRACE(traceChannel(), kInfo, TCSI::Category::Default, "CCmdLoadEbyData::execute: <", m_deviceName, "> <", m_folderPath,
              "> <", m_fileName, ">");
    SDDI::IDeviceMGR* devices = SDDI::IDeviceMGR::getInstance();
    if (devices == nullptr) {
        receiveDevice(nullptr);
        return;
    }
    m_answers = new CLoadDesignAnswers(*this);
    m_answers->expectAnswer();
    devices->getDeviceByName(m_deviceName.c_str(), m_answers);
}

void CCmdEBYLoadDesign::receiveDevice(SDDI::ILogicDevice* device)
{
    if (!isRunning() || m_ended) return;
    if (device == nullptr) {
        QEL_TRACE(traceChannel(), kWarning, TCSI::Category::Default,
                  "CCmdLoadEbyData::deviceNotificationReceiveDevice: device is null!");
        end(false);
        return;
    }
    QEL_TRACE(traceChannel(), kInfo, TCSI::Category::Default, "CCmdLoadFile: found device <", device->getName(), ">");
    m_device = device;
    m_answers->expectAnswer();
    device->openCatalog(m_answers);
}

void CCmdEBYLoadDesign::receiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder)
{
    if (!isRunning() || m_ended) return;
    visitFolder(MMU::CRcPtrConst<PCC::CCatalogFolder>(folder.get()));
}

void CCmdEBYLoadDesign::visitEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry)
{
    visitEntry(MMU::CRcPtrConst<PCC::CCatalogEntry>(entry.get()));
}

void CCmdEBYLoadDesign::visitFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder)
{
    visitFolder(MMU::CRcPtrConst<PCC::CCatalogFolder>(folder.get()));
}

// Takes one component off m_folderPath per call and descends into it; accept then brings the next
// call. With Designs/Flowers the first call goes from the root to Designs and the second to
// Flowers, where the path is empty and the entries are listed.
void CCmdEBYLoadDesign::visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder)
{
    // The sub-folders met while the target folder is listed.
    if (m_folderPath.empty() && !m_atRoot) return;
    if (m_ended) return;
    if (folder.isNull()) {
        end(false);
        return;
    }
    MMU::CRcPtrConst<PCC::CCatalogFolder> current = folder;
    if (!m_atRoot) {
        const std::size_t slash = m_folderPath.find('/');
        // With no slash left, substr(0, npos) takes the whole path. An empty component, as in
        // Designs//Flowers, keeps the current folder.
        const std::string component = m_folderPath.substr(0, slash);
        m_folderPath = slash == std::string::npos ? std::string() : m_folderPath.substr(slash + 1);
        if (!component.empty()) {
            PCC::CCatalogFolder::CNodePtr child = current->findChild(component);
            if (child.isNull()) {
                PCC::CCatalogFolder::CIterator it = current->getIterator();
                while (child.isNull() && current->hasNext(it)) {
                    const PCC::CCatalogFolder::CNodePtr node = current->nextChild(it);
                    if (UTIL::equalsIgnoreCase(node->getName().c_str(), component.c_str())) child = node;
                }
            }
            // The cast below relies on this check: a file with the component's name must not be
            // treated as a folder.
            if (child.isNull() || !child->isFolder()) {
                QEL_TRACE(traceChannel(), kWarning, TCSI::Category::Default, "CCmdLoadEbyData::visitFolder: folder not found <",
                          component, ">");
                end(false);
                return;
            }
            current = static_cast<const PCC::CCatalogFolder*>(child.get());
        }
    }
    // Cleared before the listing: for a design in the root, sub-folders met there would otherwise
    // pass the check at the top and be searched too.
    m_atRoot = false;
    if (m_folderPath.empty()) {
        PCC::CCatalogFolder::CIterator it = current->getIterator(PCC::kNodeName, false);
        while (current->hasNext(it) && !m_found && !m_ended) {
            const PCC::CCatalogFolder::CNodePtr child = current->nextChild(it);
            static_cast<const PCC::CCatalogNode&>(*child.get()).accept(static_cast<PCC::IConstCatalogVisitor*>(this));
        }
        if (!m_found) {
            QEL_TRACE(traceChannel(), kWarning, TCSI::Category::Default, "CCmdLoadEbyData::visitFolder: file not found <",
                      m_fileName, ">");
            end(false);
        }
        return;
    }
    current->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
}

void CCmdEBYLoadDesign::visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry)
{
    // Only the first entry of the name is opened.
    if (!m_folderPath.empty() || m_found || m_ended || entry.isNull()) return;
    if (upper(entry->getName()) != m_fileName) return;
    // Set before the request, as the answer may come within it; it also stops the listing and
    // prevents the not-found failure.
    m_found = true;
    QEL_TRACE(traceChannel(), kInfo, TCSI::Category::Default, "CCmdLoadEbyData::visitEntry: loading <", entry->getName(), ">");
    m_entry = entry;
    m_answers->expectAnswer();
    m_device->openCatalogEntryReader(entry.get(), m_answers);
}

// Success means the bytes were handed to the bus client, not that a design was read from them. A
// null reader leaves the content empty, and it is sent all the same.
void CCmdEBYLoadDesign::receiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    if (!isRunning() || m_ended) return;
    CContentBytes content;
    if (!reader.isNull()) reader->read(content);
    const MMU::CRcPtr<FSAI::IReader> bytes(new FSAI::CMemoryReader(std::move(content.bytes)));
    if (!CEBYMsgBusClient::sendLoadStitchData(bytes, m_entry)) {
        QEL_TRACE(traceChannel(), kWarning, TCSI::Category::Default, "CCmdLoadEbyData::logicDeviceReceiveReader: no bus");
        end(false);
        return;
    }
    end(true);
}

// An error ends the run at whichever request it answers; one that follows a result is dropped.
void CCmdEBYLoadDesign::receiveError()
{
    if (!isRunning() || m_ended) return;
    QEL_TRACE(traceChannel(), kWarning, TCSI::Category::Default, "CCmdLoadEbyData::logicDeviceError: error");
    end(false);
}

}  // namespace EBYI
