/*
 * Makes folders and files on a device for the PC, or hands a design to the embroidery side. After
 * the checks in execute, a store runs as a chain of device requests whose answers come back in
 * callbacks: a folder is walked to, created and given its properties; a file goes from onFolder to
 * onEntry to onWriter, where the bytes are copied from the request. Flags and a phase tell which
 * request an answer belongs to. Once a file has been made, a failure goes through takeBack, which
 * deletes it before the command ends.
 */
#include "machine/ADX/StoreCommands.h"

#include <algorithm>

#include "machine/ADX/CADXMsgBusClient.h"
#include "machine/ADX/CADXRequestReader.h"
#include "machine/ADX/TraceChannel.h"
#include "machine/ADX/TraceHelpers.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDD/CCatalogDevice.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "persistence/SDDI/CEntryProperties.h"
#include "serialisation/SERI/IStreamer.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"

namespace ADX {

namespace {

constexpr const char* kEmbroideryCard = "EBY_PC_CARD";
constexpr std::int32_t kStoreThumbnail = 44;
constexpr std::int32_t kStoreDesignColorInformation = 79;
// The most bytes a byte-array property holds.
constexpr std::size_t kLongestProperty = 65535;

// The length must not be above kLongestProperty: the cast to 16 bits would turn 65536 into 0 while
// the copy still wrote all the bytes. The callers' texts are measured first, the bitmap in
// checkTarget and the design info in CCmdStoreFile::execute.
MMU::CRcPtr<PARI::CParameter> bytesProperty(std::int32_t id, const std::string& bytes)
{
    BTI::CByteArray array(static_cast<std::uint16_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array.getData());
    return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(array)));
}

constexpr auto info = [](const auto&... parts) { traceProcessingInfo(parts...); };
constexpr auto error = [](const auto&... parts) { traceProcessingError(parts...); };

// The file's bytes as they follow the items in the request: written in pieces straight from
// the request, so that the file is never held beside the request that carries it.
class CRequestBytes : public SERI::ISerializable {
public:
    // The size is fixed here from what is left in the request, so nothing may read from the
    // request between construction and writing. The request is held by reference and has to
    // outlive this object.
    explicit CRequestBytes(BTI::ITypedReader& request) : m_request(request), m_size(request.getBytesLeft()) {}
    // The object only serves writing; reading leaves the streamer untouched.
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override { return streamer; }
    const char* getName() const override { return "CDesignData"; }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override
    {
        // One piece lies on the stack, so a write needs 64 KiB of it whatever the size of the
        // file. A file of 150,000 bytes goes in pieces of 65,536, 65,536 and 18,928.
        char piece[kPiece];
        while (m_written < m_size && streamer.isOK()) {
            const int wanted = static_cast<int>(std::min<std::int64_t>(kPiece, m_size - m_written));
            const int count = m_request.readRaw(piece, wanted);
            // Either break leaves m_written below m_size, which isWhole then reports. A piece that
            // was written only in part is not counted, although its bytes are gone from the
            // request.
            if (count <= 0) break;
            if (streamer.writeRaw(piece, count) != count) break;
            m_written += count;
        }
        streamer.flush();
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Out, "CCmdStoreFile::CDesignData::serialize: size  <",
                  static_cast<std::int32_t>(m_written), ">");
        return streamer;
    }
    std::int64_t size() const { return m_size; }
    // Tells a complete copy from one that ended early even when the writer reports success. An
    // empty file is whole from the start, as 0 equals 0.
    bool isWhole() const { return m_written == m_size; }

private:
    static constexpr int kPiece = 65536;
    BTI::ITypedReader& m_request;
    const std::int64_t m_size;
    std::int64_t m_written = 0;
};

}  // namespace

CStoreCommand::CStoreCommand(const CReaderPtr& reader, const char* traceName, CADXMsgBusClient* busClient)
    : CDeviceCommand(reader, traceName, ErrorCode::kNoFolder), m_busClient(busClient)
{
}

std::string CStoreCommand::getReply()
{
    return builtStatusReply();
}

// Needs the device and file name, so splitPath has to run first. A failure only sets the code;
// nothing has been asked of the device yet.
bool CStoreCommand::checkTarget()
{
    if (m_deviceName.empty()) {
        info("No device name given.");
        setErrorCode(ErrorCode::kNoDeviceName);
        return false;
    }
    // A null result means that the name is accepted; otherwise it is the reason as text, used for
    // the trace.
    if (const char* refusal = SDD::CCatalogDevice::nameRefusal(m_fileName)) {
        error(traceName(), "::execute: the name <", m_fileName + "> " + refusal);
        setErrorCode(ErrorCode::kRefused);
        return false;
    }
    if (m_bitmap.size() > kLongestProperty) {
        error(traceName(), "::execute: the bitmap is longer than 65535 bytes");
        setErrorCode(ErrorCode::kRefused);
        return false;
    }
    return true;
}

CDeviceCommand::CFolderPtr CStoreCommand::targetParent(const CFolderPtr& root)
{
    const CFolderPtr parent = findFolder(root, m_folderPath);
    if (parent.isNull()) {
        error(traceName(), "::visitFolder: no folder <", (m_folderPath + ">").c_str());
        // With m_valid cleared, a folder that still arrives is ignored by onFolder. The command
        // has ended here, so a caller that gets null just returns.
        m_valid = false;
        finish(ErrorCode::kNoFolder);
    }
    return parent;
}

// Each call makes a new set, so a caller may add its own properties to it, as CCmdStoreFile does
// with the design info.
SDDI::ILogicDevice::CPropertiesPtr CStoreCommand::baseProperties() const
{
    SDDI::ILogicDevice::CPropertiesPtr properties(new SDDI::CEntryProperties);
    if (!m_bitmap.empty()) properties->add(bytesProperty(kStoreThumbnail, m_bitmap));
    properties->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(PCC::kNodeReadOnly, new PARI::CVariant(false))));
    return properties;
}

// --- StoreFolder ---------------------------------------------------------------------------

CCmdStoreFolder::CCmdStoreFolder(const CReaderPtr& reader, std::uint32_t bodyLength, CADXMsgBusClient* busClient)
    : CStoreCommand(reader, "CCmdStoreFolder", busClient)
{
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        if (tag == "Path") {
            m_path = readValueText(length);
            // Having a "Path" item is what makes the command valid; whether the text is usable is
            // decided later by splitPath and checkTarget.
            m_valid = true;
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In, "CCmdStoreFolder - Path      <", m_path, ">");
        } else if (tag == "Bitmap") {
            m_bitmap = readValueText(length);
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In, "CCmdStoreFolder - Bitmap <",
                      abbreviateText(m_bitmap), ">");
        } else {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Invalid ID-tag in StoreFolder message: ", tag);
            return EItem::Unknown;
        }
        return EItem::Taken;
    });
}

bool CCmdStoreFolder::execute()
{
    if (!splitPath("CCmdStoreFolder::execute: <")) return false;
    // An empty device name passes this test on purpose of the code it gets: checkTarget then
    // answers kNoDeviceName instead of kNotAllowed.
    if (!m_deviceName.empty() && m_deviceName != kEmbroideryCard) {
        info("Creating a folder on device <", m_deviceName, "> is not allowed!");
        setErrorCode(ErrorCode::kNotAllowed);
        return false;
    }
    return checkTarget() && requestDevice(m_deviceName);
}

// Called for the answer to each step, with m_phase telling them apart: in Walk the folder is where
// the search for the parent starts, in Creating it is the new folder, in Setting it is the folder
// with its properties changed, which ends the command.
void CCmdStoreFolder::onFolder(const CFolderPtr& folder)
{
    info("CCdmStoreFolder::logicDeviceReceiveFolder: <", folder->getName(), ">.");
    if (!m_valid) return;
    if (m_phase == EPhase::Creating) {
        setProperties(folder);
        return;
    }
    if (m_phase == EPhase::Setting) {
        info("CCmdStoreFolder::visitFolder - set properties - done <", folder->getName(), ">");
        buildStatusReply(true);
        finish(ErrorCode::kNone);
        return;
    }
    setCatalogFolder(folder);
    // Goes on only with the folder that the base class now holds as the catalogue folder; another
    // one is passed over.
    if (folder.get() != getCatalogFolder().get()) return;
    const CFolderPtr parent = targetParent(folder);
    if (parent.isNull()) return;
    const MMU::CRcPtrConst<PCC::CCatalogNode> existing = findChild(*parent.get(), m_fileName);
    // A file of that name blocks the folder, while a folder of that name is accepted and skips the
    // Creating phase.
    if (!existing.isNull() && !existing->isFolder()) {
        info("CCdmStoreFolder::visitFolder: <", m_fileName, "> already exists.");
        finish(ErrorCode::kFolderExists);
        return;
    }
    if (!existing.isNull()) {
        // The cast relies on the isFolder test above: what is left here is a folder.
        setProperties(CFolderPtr(static_cast<const PCC::CCatalogFolder*>(existing.get())));
        return;
    }
    info("CCdmStoreFolder::visitFolder: <", m_fileName, "> creating.");
    // The phase changes before the device is asked, because an answer arriving inside the call
    // would otherwise be taken for another walk and look for the name again.
    m_phase = EPhase::Creating;
    const std::string name = m_fileName;
    // The lambda refers to locals of this method, so requestOfDevice has to run it before it
    // returns.
    requestOfDevice([&](SDDI::ILogicDevice& device, SDDI::ILogicDeviceClientCB* client) {
        device.createFolder(name, parent.get(), client);
    });
}

// The last step for a new folder and for one that was there already. The device's answer comes
// back to onFolder in the Setting phase, which reports success.
void CCmdStoreFolder::setProperties(const CFolderPtr& folder)
{
    info("CCmdStoreFolder::visitFolder ", folder->getName());
    if (!m_bitmap.empty()) info("CCmdStoreFolder::visitFolder - set properties - Bitmap <", abbreviateText(m_bitmap), ">");
    m_phase = EPhase::Setting;
    const SDDI::ILogicDevice::CPropertiesPtr properties = baseProperties();
    requestOfDevice([&](SDDI::ILogicDevice& device, SDDI::ILogicDeviceClientCB* client) {
        device.changeCatalogFolder(folder.get(), properties, client);
    });
}

// --- StoreFile -----------------------------------------------------------------------------

CCmdStoreFile::CCmdStoreFile(const CReaderPtr& reader, std::uint32_t bodyLength, CADXMsgBusClient* busClient)
    : CStoreCommand(reader, "CCmdStoreFile", busClient)
{
    // Only the items are taken here. The file's bytes behind them stay in the request until
    // CRequestBytes or the CAdxEmmReader reads them.
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        const auto in = TCSI::Category::In;
        if (tag == "Path") {
            m_path = readValueText(length);
            m_valid = true;
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, in, "CCmdStoreFile - Path      <", m_path, ">");
        } else if (tag == "Bitmap") {
            m_bitmap = readValueText(length);
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, in, "CCmdStoreFile - Bitmap: <", abbreviateText(m_bitmap), ">");
        } else if (tag == "DesignInfo") {
            m_designInfo = readValueText(length);
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, in, "CCmdStoreFile - DesignInfo: <", abbreviateText(m_designInfo), ">");
        } else if (tag == "Action") {
            m_action = readValueText(length);
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, in, "CCmdStoreFile - Action    <", m_action, ">");
        } else {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, in, "CCmdStoreFile - Invalid ID-tag in StoreFile message <", tag, ">");
            return EItem::Unknown;
        }
        return EItem::Taken;
    });
}

bool CCmdStoreFile::execute()
{
    if (!splitPath("CCmdStoreFile::execute: <")) return false;
    // Measured before the two ways part, since both the stitch-out and the store make a property
    // from the design info.
    if (m_designInfo.size() > kLongestProperty) {
        error("CCmdStoreFile::execute: the design info is longer than 65535 bytes");
        setErrorCode(ErrorCode::kRefused);
        return false;
    }
    // Leaves before the size limit and checkTarget, which concern a file on a device. Any other
    // action text, or none, means a store.
    if (m_action == "stitchout") return stitchOut();
    // A negative count is raised to 0 before the cast; as an unsigned size, -1 would become a huge
    // number and be refused as too large. A file of exactly kLargestFile bytes passes.
    if (static_cast<std::size_t>(std::max(request().getBytesLeft(), 0)) > kLargestFile) {
        error("CCmdStoreFile::execute: <", m_fileName, "> of ", request().getBytesLeft(), " bytes is larger than a file may be (",
              static_cast<std::int32_t>(kLargestFile), " bytes)");
        setErrorCode(ErrorCode::kNoDesignData);
        return false;
    }
    return checkTarget() && requestDevice(m_deviceName);
}

bool CCmdStoreFile::stitchOut()
{
    info("CCmdStoreFile::execute: stitchout");
    // The entry is named as the path names the file.
    std::string path = m_path;
    normalizePath(path);
    const std::size_t slash = path.rfind('/');
    // The name is what follows the last slash, so "A/b/c" gives "c", and a path without a slash is
    // taken whole. The entry carries the design info as its colour property and is not created on
    // a device.
    MMU::CRcPtr<PCC::CCatalogEntry> layers(new PCC::CCatalogEntry(slash == std::string::npos ? path : path.substr(slash + 1)));
    layers->setProperty(bytesProperty(kStoreDesignColorInformation, m_designInfo));
    // The reader holds the command until it has told it how the design ended.
    hold();
    // The reader gets the request with the unread design bytes and this command as its callback.
    // The command's end therefore comes later, through onReadDone or onCancel.
    const MMU::CRcPtr<FSAI::IReader> stitches(new CAdxEmmReader(requestHolder(), this));
    if (m_busClient != nullptr) m_busClient->stitchOut(stitches, MMU::CRcPtrConst<PCC::CCatalogEntry>(layers.get()));
    return true;
}

void CCmdStoreFile::onReadDone()
{
    buildStatusReply(true);
    finish(ErrorCode::kNone);
    info("CCmdStoreFile::onReadDone: stitchout DONE.");
    // Gives back the hold taken in stitchOut. It stays the last statement, as the command may be
    // gone afterwards; onCancel keeps the same order.
    release();
}

void CCmdStoreFile::onCancel()
{
    // The design's bytes that nobody read are passed over.
    skipRequest();
    // Sets the code for the status reply before finish ends the command with the same one.
    setErrorCode(ErrorCode::kNotAllowed);
    finish(ErrorCode::kNotAllowed);
    info("CCmdStoreFile::onCancel: stitchout aborted.");
    release();
}

bool CCmdStoreFile::enoughSpace(std::int64_t size)
{
    // Equal sizes pass. A size within kLargestFile, 15 MiB or 15,728,640, lies below 2^24 and is
    // exact as a float; a larger free space may be rounded, but not to below 2^24, so the
    // comparison still holds.
    if (static_cast<float>(device()->getFreeSpace()) >= static_cast<float>(size)) return true;
    error("CCmdStoreFile:: not enough space to store File <", m_fileName, ">");
    // Only reports; the caller chooses between finish, when no file exists yet, and takeBack, when
    // one does.
    return false;
}

void CCmdStoreFile::onFolder(const CFolderPtr& folder)
{
    setCatalogFolder(folder);
    // Once the entry has been asked for, m_created keeps a further folder answer from starting a
    // second creation.
    if (!m_valid || m_created || folder.get() != getCatalogFolder().get()) return;
    info("CCmdStoreFile::visitFolder: we are in <", folder->getName(), ">");
    // Kept as a member because takeBack needs the parent again to delete the file.
    m_parent = targetParent(folder);
    if (m_parent.isNull()) return;
    if (m_parent->isReadOnly()) {
        info("CCmdStoreFile::visitFolder: Folder <", m_parent->getName(), "> is readonly");
        finish(ErrorCode::kReadOnly);
        return;
    }
    // Has to come before the creation also because takeBack deletes by name: a file that was there
    // before must never get that far.
    if (holdsName(*m_parent.get(), m_fileName, false)) {
        info("CCmdStoreFile::visitFolder: file <", m_fileName, "> already exists.");
        finish(ErrorCode::kNameExists);
        return;
    }
    // Nothing is made that could not take the bytes.
    if (!enoughSpace(request().getBytesLeft())) {
        finish(ErrorCode::kNotStored);
        return;
    }
    const SDDI::ILogicDevice::CPropertiesPtr properties = baseProperties();
    if (!m_designInfo.empty()) properties->add(bytesProperty(kStoreDesignColorInformation, m_designInfo));
    // Set before the request, since onEntry ignores an entry while this is false, even one that
    // arrives inside the call.
    m_created = true;
    const std::string name = m_fileName;
    const CFolderPtr parent = m_parent;
    requestOfDevice([&](SDDI::ILogicDevice& device, SDDI::ILogicDeviceClientCB* client) {
        device.createCatalogEntry(name, properties, parent.get(), client);
    });
    info("CCmdStoreFile::visitFolder: createCatalogEntry called for <", m_fileName, ">");
}

void CCmdStoreFile::onEntry(const CEntryPtr& entry)
{
    // Takes one entry, the answer to createCatalogEntry. Later entries, and those arriving while
    // the file is being deleted, are passed over.
    if (!m_created || !m_entry.isNull() || m_takingBack) return;
    // From here on the file is known to exist: onWriter needs m_entry, and onError uses it to
    // choose takeBack over a plain end.
    m_entry = entry;
    info("CCmdStoreFile::visitEntry: openCatalogEntryWriter called for <", m_fileName, ">");
    requestOfDevice([&](SDDI::ILogicDevice& device, SDDI::ILogicDeviceClientCB* client) {
        device.openCatalogEntryWriter(entry.get(), client);
    });
}

void CCmdStoreFile::onWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer)
{
    if (m_entry.isNull() || m_takingBack) return;
    info("CCmdStoreFile::logicDeviceReceiveWriter");
    CRequestBytes data(request());
    // Checked again because the free space may have changed since onFolder. The file exists by
    // now, so a failure has to delete it.
    if (!enoughSpace(data.size())) {
        takeBack(ErrorCode::kNotStored);
        return;
    }
    // A null writer counts as a failed write and ends in the last branch with kNotStored.
    const bool written = !writer.isNull() && writer->write(data);
    if (written && data.isWhole()) {
        info("CCmdStoreFile::logicDeviceReceiveWriter: stored <", m_fileName, ">");
        buildStatusReply(true);
        finish(ErrorCode::kNone);
        return;
    }
    // The writer reported success but the request gave fewer bytes than announced: with 1,000
    // expected and 400 read, m_written stays at 400 and the short file is deleted.
    if (written) {
        error("CCmdStoreFile::logicDeviceReceiveWriter: the bytes of <", m_fileName, "> could not be taken from the request");
        takeBack(ErrorCode::kUnreadableData);
        return;
    }
    error("CCmdStoreFile::logicDeviceReceiveWriter: error writing <", m_fileName, ">");
    takeBack(ErrorCode::kNotStored);
}

// Only starts the deletion. The code waits in m_failure until the device answers, and onSuccess or
// onError then ends the command with it.
void CCmdStoreFile::takeBack(std::int32_t code)
{
    m_failure = code;
    // Set before the request, so that late entries and writers are ignored and the next success or
    // error is taken as the answer to the deletion.
    m_takingBack = true;
    info("CCmdStoreFile: taking back <", m_fileName, ">");
    const std::string name = m_entry.isNull() ? m_fileName : m_entry->getName();
    const CFolderPtr parent = m_parent;
    requestOfDevice([&](SDDI::ILogicDevice& device, SDDI::ILogicDeviceClientCB* client) {
        device.deleteEntry(name, parent.get(), client);
    });
}

void CCmdStoreFile::onSuccess()
{
    // Other successes are ignored here; a finished store is reported by onWriter, after the bytes
    // have been counted.
    if (m_takingBack) finish(m_failure);
}

void CCmdStoreFile::onError()
{
    // Three cases: a failed deletion still ends with the first failure's code, as trying again
    // could go on without end; an error after the entry arrived deletes the file; an error before
    // that has no entry to delete and ends at once.
    if (m_takingBack) {
        error("CCmdStoreFile: <", m_fileName, "> could not be taken back");
        finish(m_failure);
    } else if (!m_entry.isNull()) {
        takeBack(ErrorCode::kNoFolder);
    } else {
        finish(ErrorCode::kNoFolder);
    }
}

}  // namespace ADX
