/*
 * Keeps a set of parameter values in memory and mirrors it as one binary block in the EEPROM and
 * as the same bytes in a backup file. The first getInstance loads the set from the EEPROM block
 * and lets the backup supply ids when that block is unusable or empty. setValue and clearValue
 * change the set under m_lock and mark it modified; such a change reaches the EEPROM and the file
 * when synchronizeEEProm runs. The contrast and brightness ids take another path: setValue writes
 * them to header fields of the device at once, and getValue asks there first.
 */
#include "parameters/PARI/CParameterEEPromArchive.h"

#include <mutex>
#include <vector>

#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CRwParamSet.h"
#include "parameters/PARI/TraceChannel.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/SDDI/IEepromDevice.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

namespace {

// A backup file larger than this is not read.
constexpr std::size_t kMaxBackupBytes = 1u << 20;

// Guards s_instance and is held through the first load, so a second thread waits until the values
// are there. It is not recursive: nothing called from start may call getInstance.
std::mutex s_instanceLock;
CParameterEEPromArchive* s_instance = nullptr;

// The first lookup through the finder creates and loads the archive; install by itself touches no
// device.
IParameterArchive* findArchive()
{
    return &CParameterEEPromArchive::getInstance();
}

// The header field of parameter 74 or 75, else -1.
std::int32_t headerFieldOf(std::int32_t id)
{
    if (id == CParameterEEPromArchive::kContrastId) return 2;
    if (id == CParameterEEPromArchive::kBrightnessId) return 3;
    return -1;
}

}  // namespace

// --- the value collection -------------------------------------------------------------------

CParameterEEPromArchive::CValueStreamer::CValueStreamer(const char* name, CRwParamSet& set)
    : ICollectionAttribute(name, set.size()), m_set(set)
{
}

// Writes per member the id, then the fields of its TEMP value with fall-back. It stops at the size
// taken at construction, so the items cannot outnumber that count. readFrom expects the same
// order.
SERI::IOutputStreamer& CParameterEEPromArchive::CValueStreamer::writeTo(SERI::IOutputStreamer& streamer)
{
    IParameterSet::CIterator it;
    std::int32_t written = 0;
    for (MMU::CRcPtr<CParameter> member = m_set.next(it); !member.isNull() && written < getSize();
         member = m_set.next(it), ++written) {
        SERI::ISerContext& context = streamer.beginObject();
        m_id = static_cast<std::int16_t>(member->getId());
        SERI::stream(context, "Id", m_id);
        MMU::CRcPtr<CVariant> value(const_cast<CVariant*>(member->getValue(CParameter::Temp, true)));
        CVariant::CStreamer fields(&value);
        fields.streamFields(context, nullptr);
        streamer.endObject();
    }
    return streamer;
}

// Adds the usable items to the set and counts the others in m_skipped. A bad stream state ends the
// loop and drops the item being read, while members added before it stay in the set.
SERI::IInputStreamer& CParameterEEPromArchive::CValueStreamer::readFrom(SERI::IInputStreamer& streamer)
{
    m_skipped = 0;
    for (std::int32_t i = 0; i < getSize() && streamer.getState() == SERI::IStreamer::kStateGood; ++i) {
        SERI::ISerContext& context = streamer.beginObject();
        m_id = 0;
        SERI::stream(context, "Id", m_id);
        MMU::CRcPtr<CVariant> value;
        CVariant::CStreamer fields(&value);
        fields.streamFields(context, &streamer);
        streamer.endObject();
        if (streamer.getState() != SERI::IStreamer::kStateGood) break;
        // Every item delimits itself: one that cannot be used is passed over.
        if (!CParamInfo::exists(m_id)) {
            QEL_TRACE(traceChannel(), Level::Error, Category::In, "No valid ParamId: ", m_id, ". Skipped!");
            ++m_skipped;
            continue;
        }
        // The type is tested before a member is made, so a mismatch leaves no trace in the set. An
        // item without a value passes and becomes a member with an empty TEMP.
        if (!value.isNull() && !value->fits(CParamInfo::getType(m_id))) {
            QEL_TRACE(traceChannel(), Level::Error, Category::In, "CParameterEEPromArchive: value of the wrong type for ",
                      CParamInfo::getName(m_id), ": ", static_cast<std::uint32_t>(value->getType()), ". Skipped!");
            ++m_skipped;
            continue;
        }
        MMU::CRcPtr<CParameter> member(new CParameter(m_id));
        if (!value.isNull()) member->setTemp(value.get());
        m_set.addShared(member);
    }
    return streamer;
}

// --- the archive ----------------------------------------------------------------------------

CParameterEEPromArchive& CParameterEEPromArchive::getInstance()
{
    std::lock_guard lock(s_instanceLock);
    if (s_instance == nullptr) {
        s_instance = new CParameterEEPromArchive;
        s_instance->start();
    }
    return *s_instance;
}

void CParameterEEPromArchive::install()
{
    setFinder(&findArchive);
}

// The finder goes first, so that a lookup does not create a new archive behind the delete.
// References from getInstance are invalid afterwards, and changes not yet synchronized are not
// written here.
void CParameterEEPromArchive::uninstall()
{
    setFinder(nullptr);
    std::lock_guard lock(s_instanceLock);
    delete s_instance;
    s_instance = nullptr;
}

CParameterEEPromArchive::CParameterEEPromArchive() : m_values(new CRwParamSet) {}

CParameterEEPromArchive::~CParameterEEPromArchive()
{
    m_values->removeObserver(this);
    delete m_values;
}

void CParameterEEPromArchive::start()
{
    {
        // The device is held for this block only. synchronizeEEProm below takes m_lock before the
        // device, as getValue and setValue do, and holding the device across that call would turn
        // the order round.
        SDDI::IEepromDevice::CAcquire acquire;
        bool complete = false;
        std::string block;
        if (SDDI::IEepromDevice* eeprom = SDDI::IEepromDevice::getInstance()) {
            // An empty block is the EEPROM's mark that its last write failed: no values.
            if (eeprom->readParamData(block) && !block.empty()) complete = readBlock(block, *m_values, "EEPROM");
        }
        FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
        if (complete && m_values->size() != 0 && files != nullptr) checkBackup(block);
        if ((!complete || m_values->size() == 0) && files != nullptr && files->exists(m_backupFileName)) {
            std::string backup;
            if (!FSAI::readFileBytes(m_backupFileName, backup, kMaxBackupBytes)) {
                QEL_TRACE(traceChannel(), Level::Error, Category::In, "CParameterEEPromArchive: ", m_backupFileName,
                          " cannot be read");
            } else {
                CRwParamSet fromBackup;
                // The result is ignored on purpose of use here: even a backup that breaks off
                // contributes the values read so far. If the EEPROM block broke after ids 5 and 9
                // and the backup holds 5, 9 and 12, just 12 is added.
                readBlock(backup, fromBackup, m_backupFileName.c_str());
                if (addMissing(fromBackup)) {
                    QEL_TRACE(traceChannel(), Level::Warning, Category::In,
                              "CParameterEEPromArchive read EEPromParams from Backupfile: ", m_backupFileName);
                    m_modified = true;
                }
            }
        }
    }
    // The ids are collected first and removed in a second loop, so the set does not change while
    // the iterator runs over it.
    std::vector<std::int32_t> unsupported;
    IParameterSet::CIterator it;
    for (std::int32_t id = m_values->getIdAt(it); id != -1; id = m_values->getIdAt(it)) {
        if ((CParamInfo::getFlags(id) & CParamInfo::kInEeprom) == 0) unsupported.push_back(id);
    }
    for (std::int32_t id : unsupported) {
        QEL_TRACE(traceChannel(), Level::Warning, Category::Default, "CParameterEEPromArchive param:", id,
                  " not supported in EEPROM anymore");
        m_values->remove(id);
        m_modified = true;
    }
    // Observing starts after the load, so the steps above set m_modified themselves where the
    // stored block has to change.
    m_values->addObserver(this);
    // Writes back at once what the load altered: skipped items, values taken from the backup and
    // ids no longer flagged for the EEPROM.
    if (m_modified) synchronizeEEProm();
}

void CParameterEEPromArchive::checkBackup(const std::string& block)
{
    // The backup holds the block's bytes; a backup that lost them is written anew from the
    // EEPROM (a write that skipped items rewrites both anyway).
    if (m_modified) return;
    std::string backup;
    const bool present = FSAI::IAbstractFactory::getInstance()->exists(m_backupFileName);
    if (present && FSAI::readFileBytes(m_backupFileName, backup, kMaxBackupBytes) && backup == block) return;
    if (present) {
        CRwParamSet fromBackup;
        // This trial read only chooses between the two trace texts; the file is replaced either
        // way and fromBackup is discarded. It does not go through readBlock, which would set
        // m_modified for skipped items. Bytes left over at the end count as damage.
        SERI::CBinaryBufferReader reader(backup.data(), static_cast<std::int32_t>(backup.size()));
        SERI::CByteStream2Obj streamer(&reader);
        CValueStreamer values("Values", fromBackup);
        streamer.streamCollection(values);
        const bool reads = !backup.empty() && streamer.getState() == SERI::IStreamer::kStateGood &&
                           reader.getBytesLeft() == 0;
        QEL_TRACE(traceChannel(), reads ? Level::Warning : Level::Error, Category::In, "CParameterEEPromArchive: ",
                  m_backupFileName, reads ? " does not match the parameter block of the EEPROM" : " is damaged",
                  "; it is written anew from the EEPROM");
    }
    if (!FSAI::replaceFileBytes(m_backupFileName, block)) {
        QEL_TRACE(traceChannel(), Level::Error, Category::Out, "CParameterEEPromArchive: ", m_backupFileName,
                  " not written");
    }
}

// True means the stream was still good at the end, even if items were skipped. On false, the
// values read before the error remain in the target set, and the caller decides whether to use
// them.
bool CParameterEEPromArchive::readBlock(const std::string& bytes, CRwParamSet& into, const char* source)
{
    SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    SERI::CByteStream2Obj streamer(&reader);
    CValueStreamer values("Values", into);
    streamer.streamCollection(values);
    // What was skipped leaves the block at the next write.
    if (values.getSkipped() > 0) m_modified = true;
    if (streamer.getState() == SERI::IStreamer::kStateGood) return true;
    QEL_TRACE(traceChannel(), Level::Error, Category::In, "CParameterEEPromArchive: the parameter block of ", source,
              " cannot be read to its end; values read: ", into.size());
    return false;
}

// Values already in m_values win over those in the other set. The loop header has no step, so it
// relies on getAt to move the iterator on, also before the continue.
bool CParameterEEPromArchive::addMissing(const CRwParamSet& from)
{
    bool added = false;
    IParameterSet::CIterator it;
    for (from.begin(it); from.isValid(it);) {
        const MMU::CRcPtrConst<CParameter> value = from.getAt(it);
        if (m_values->contains(value->getId())) continue;
        m_values->add(MMU::CRcPtr<CParameter>(const_cast<CParameter*>(value.get())));
        added = true;
    }
    return added;
}

std::string CParameterEEPromArchive::writeBlock()
{
    std::string bytes;
    SERI::CBinaryBufferWriter writer(bytes);
    SERI::CObj2ByteStream streamer(&writer);
    CValueStreamer values("Values", *m_values);
    streamer.streamCollection(values);
    // The writer fills the local string, so it has to be flushed before that string is returned.
    writer.flush();
    return bytes;
}

bool CParameterEEPromArchive::isModified() const
{
    OXF::OMResourceGuard guard(m_lock);
    return m_modified;
}

void CParameterEEPromArchive::parameterChanged(CParameter&)
{
    // Takes no lock itself: setValue changes members while holding m_lock, and observers run on
    // the changing thread.
    m_modified = true;
}

MMU::CRcPtrConst<CVariant> CParameterEEPromArchive::getValue(std::int32_t id)
{
    OXF::OMResourceGuard guard(m_lock);
    const std::int32_t field = headerFieldOf(id);
    if (field != -1) {
        SDDI::IEepromDevice::CAcquire acquire;
        std::int32_t stored = 0;
        SDDI::IEepromDevice* eeprom = SDDI::IEepromDevice::getInstance();
        // A missing device or a failed read falls through to the set, which may still hold a value
        // for the id.
        if (eeprom != nullptr && eeprom->read(field, stored)) return MMU::CRcPtrConst<CVariant>(new CVariant(stored));
    }
    const MMU::CRcPtrConst<CParameter> member = m_values->getById(id);
    if (member.isNull()) return {};
    // A member without a value of its own has nothing to give (its DEFAULT is empty).
    const CVariant* value = member->getValue(CParameter::Temp, true);
    if (value == nullptr || value->isEmpty()) return {};
    return MMU::CRcPtrConst<CVariant>(value);
}

void CParameterEEPromArchive::setValue(std::int32_t id, const CVariant* value)
{
    OXF::OMResourceGuard guard(m_lock);
    const bool hasValue = value != nullptr && !value->isEmpty();
    const std::int32_t field = headerFieldOf(id);
    if (field != -1) {
        // A header field has no empty state, so clearing it or passing a non-scalar value is
        // ignored. The set and m_modified stay untouched, because the field is not part of the
        // block.
        if (!hasValue || !value->isScalar()) return;
        SDDI::IEepromDevice::CAcquire acquire;
        if (SDDI::IEepromDevice* eeprom = SDDI::IEepromDevice::getInstance()) eeprom->write(field, value->getLong());
        return;
    }
    MMU::CRcPtr<CParameter> member = m_values->getParameter(id);
    if (member.isNull()) {
        // Clearing an id that has no member must not create one.
        if (!hasValue) return;
        member = new CParameter(id);
        // The same object is given its value below, so the set has to share it rather than hold a
        // copy.
        m_values->addShared(member);
        m_modified = true;
    }
    if (hasValue) {
        // setTemp may clamp the value in place, so it gets a clone and the caller's value keeps
        // its number. For an existing member, m_modified is set through parameterChanged.
        member->setTemp(value->clone());
    } else {
        member->clearTemp();
    }
}

// Removes the whole member, whereas setValue without a value keeps the member and empties its
// TEMP.
void CParameterEEPromArchive::clearValue(std::int32_t id)
{
    OXF::OMResourceGuard guard(m_lock);
    if (!m_values->contains(id)) return;
    m_values->remove(id);
    QEL_TRACE(traceChannel(), Level::Warning, Category::Default, "CParameterEEPromArchive cleared param: ",
              CParamInfo::getName(id));
    m_modified = true;
}

// Replaces the set instead of merging: with 5 and 9 in memory and only 5 in the backup, 9 is gone
// afterwards. True tells that the values were taken, not that the EEPROM write succeeded.
bool CParameterEEPromArchive::takeBackup()
{
    {
        OXF::OMResourceGuard guard(m_lock);
        std::string backup;
        CRwParamSet fromBackup;
        FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
        // Unlike start, this demands a backup that reads to its end, and tests it before the
        // current values are cleared.
        if (files == nullptr || !files->exists(m_backupFileName) ||
            !FSAI::readFileBytes(m_backupFileName, backup, kMaxBackupBytes) ||
            !readBlock(backup, fromBackup, m_backupFileName.c_str())) {
            QEL_TRACE(traceChannel(), Level::Error, Category::In, "CParameterEEPromArchive: ", m_backupFileName,
                      " cannot be taken; the values stay as they are");
            return false;
        }
        // The observer is off during the exchange, so the set does not report each step;
        // m_modified is set once at the end.
        m_values->removeObserver(this);
        m_values->clear();
        addMissing(fromBackup);
        m_values->addObserver(this);
        m_modified = true;
    }
    synchronizeEEProm();
    return true;
}

void CParameterEEPromArchive::synchronizeEEProm()
{
    OXF::OMResourceGuard guard(m_lock);
    if (!m_modified) return;
    SDDI::IEepromDevice::CAcquire acquire;
    SDDI::IEepromDevice* eeprom = SDDI::IEepromDevice::getInstance();
    // Without a device m_modified stays set, so a later call tries again.
    if (eeprom == nullptr) return;
    // One block serves both targets, since checkBackup compares the file with the EEPROM byte by
    // byte.
    const std::string block = writeBlock();
    const bool written = eeprom->writeParamData(block);
    if (written) {
        // Cleared by the EEPROM write alone. If just the file fails below, the next start finds
        // the difference in checkBackup and writes the file anew.
        m_modified = false;
    } else {
        QEL_TRACE(traceChannel(), Level::Error, Category::Out, "CParameterEEPromArchive::synchronizeEEProm failed!");
    }
    if (FSAI::IAbstractFactory::getInstance() == nullptr) return;
    // The file is replaced even when the EEPROM write failed. The EEPROM block is given up only
    // after this succeeded; the reverse order could lose both copies.
    if (!FSAI::replaceFileBytes(m_backupFileName, block)) {
        QEL_TRACE(traceChannel(), Level::Error, Category::Out, "CParameterEEPromArchive: ", m_backupFileName,
                  " not written");
    } else if (!written && eeprom->writeParamData(std::string())) {
        // The backup holds the newer values: without a block in the EEPROM it wins at the
        // next start.
        QEL_TRACE(traceChannel(), Level::Error, Category::Out,
                  "CParameterEEPromArchive: the EEPROM holds no parameter block now, the values (", static_cast<std::uint32_t>(block.size()),
                  " bytes) are kept in ", m_backupFileName);
    }
}

}  // namespace PARI
