/*
 * Converts a backed-up entry to its stored form and back, and passes its content through to the
 * record it owns. serialize streams the name, the property set and the record in the same order
 * both ways. writeTo and readFrom wrap that step: design properties go out to side files before
 * the catalogue is written and return after it is read. Entry and record share one name, which has
 * to be set on both.
 */
#include "machine/AUC/CAUCEntry.h"

#include <cctype>

#include "framework/TCSI/Assertion.h"
#include "machine/AUC/BackupFolder.h"
#include "machine/AUC/CAUCEntryData.h"
#include "machine/AUC/CAUCVersion.h"
#include "machine/AUC/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/FSAI/FileBytes.h"
#include "serialisation/SERI/Serialize.h"

namespace AUC {

namespace {

// The size of a byte value is passed as 16 bits, so 65535 bytes is the most it can hold.
constexpr std::size_t kMaxByteArray = 0xFFFF;
constexpr const char kBitmapTag[] = "bmp";
constexpr std::size_t kTagSize = 3;

bool isBitmapPath(const std::string& path)
{
    // Guards the unsigned subtraction below, which would wrap round for a name shorter than the
    // suffix.
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".bmp";
}

// The parameter's byte value into the file; nothing without a non-empty byte value. A
// thumbnail loses its three-byte tag (one shorter than the tag is skipped).
bool writeSideFile(const MMU::CRcPtrConst<PARI::CParameter>& parameter, const std::string& path)
{
    if (parameter.isNull()) return false;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || !value->isByteArray() || value->getByteArray().getSize() == 0) return false;
    const BTI::CByteArray& array = value->getByteArray();
    std::size_t skip = 0;
    if (isBitmapPath(path)) {
        // A value of "bmp" and seven more bytes gives a file of seven bytes.
        if (array.getSize() < kTagSize) return false;
        skip = kTagSize;
    }
    const std::string bytes(reinterpret_cast<const char*>(array.getConstData()) + skip, array.getSize() - skip);
    return FSAI::replaceFileBytes(path, bytes);
}

// The file as the parameter's DEFAULT byte value (a thumbnail with the tag in front); empty
// when the file is missing, empty, unreadable or too long for a byte value.
MMU::CRcPtr<PARI::CParameter> readSideFile(const std::string& path, std::int32_t id)
{
    const bool bitmap = isBitmapPath(path);
    // A bitmap file may hold 65532 bytes at most, as the three bytes of the tag are added to it
    // below.
    const std::size_t limit = kMaxByteArray - (bitmap ? kTagSize : 0);
    std::string bytes;
    if (!FSAI::readFileBytes(path, bytes, limit)) {
        // The second read has no limit and serves only to tell a file that is too long, which is
        // worth a warning, from one that is missing or unreadable.
        if (FSAI::readFileBytes(path, bytes, SIZE_MAX)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "the side file ", path,
                      " is too long for its parameter; left out");
        }
        return {};
    }
    if (bytes.empty()) return {};
    if (bitmap) bytes.insert(0, kBitmapTag, kTagSize);
    BTI::CByteArray array(static_cast<std::uint16_t>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) array.getData()[i] = static_cast<unsigned char>(bytes[i]);
    return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(array)));
}

std::string stemOf(const std::string& name)
{
    // Cuts the three letters but keeps the dot: "flower.exp" becomes "flower.", to which "inf" or
    // "bmp" is added. Callers have made sure of the ".exp" ending.
    return name.substr(0, name.size() - kTagSize);
}

}  // namespace

CAUCEntry::CAUCEntry(CAUCEntryData* record) : m_record(record)
{
    QEL_ASSERT(record != nullptr);
}

// Defined here because the header only declares CAUCEntryData, and the unique_ptr needs the full
// type to delete it.
CAUCEntry::~CAUCEntry() = default;

bool CAUCEntry::isDesignName(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".exp";
}

bool CAUCEntry::hasDesignSideFiles() const
{
    return !isBeforeVersion4() && isDesignName(m_name);
}

void CAUCEntry::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "EntryName", m_name);
    // On reading, the name has only just arrived, and the record has to have it before its own
    // data is streamed.
    m_record->setName(m_name);
    SERI::stream(context, "PropertySet", m_properties);
    SERI::stream(context, "EntryData", *m_record);
}

SERI::IOutputStreamer& CAUCEntry::writeTo(SERI::IOutputStreamer& streamer)
{
    if (hasDesignSideFiles()) {
        const std::string stem = stemOf(m_name);
        writeSideFile(m_properties.getById(kColourInformation), makeBackupPath(stem + "inf", true));
        writeSideFile(m_properties.getById(kThumbnail), makeBackupPath(stem + "bmp", true));
        // Emptied before the base class writes, so the catalogue gets an empty property set for a
        // design entry. The entry itself has lost its properties after this call.
        m_properties = PARI::CReadParamSet();
    }
    return IComplexType::writeTo(streamer);
}

SERI::IInputStreamer& CAUCEntry::readFrom(SERI::IInputStreamer& streamer)
{
    // The base class goes first, since the side-file names are built from the entry name it reads.
    IComplexType::readFrom(streamer);
    CAUCVersion::applyUpdate(*this);
    // Side-file names derive from the entry name: only a single name is looked up.
    if (hasDesignSideFiles() && isSingleName(m_name)) {
        const std::string stem = stemOf(m_name);
        PARI::CReadParamSet properties;
        if (auto colours = readSideFile(makeBackupPath(stem + "inf", true), kColourInformation); !colours.isNull()) {
            properties.add(colours);
        }
        if (auto thumbnail = readSideFile(makeBackupPath(stem + "bmp", true), kThumbnail); !thumbnail.isNull()) {
            properties.add(thumbnail);
        }
        // Replaces the set that was streamed, so a design entry without side files ends up with no
        // properties.
        m_properties = properties;
    }
    return streamer;
}

void CAUCEntry::setEntryName(const std::string& name)
{
    m_name = name;
    m_record->setName(name);
}

void CAUCEntry::addProperty(const MMU::CRcPtr<PARI::CParameter>& parameter)
{
    m_properties.add(parameter);
}

std::size_t CAUCEntry::getDataBlockCount() const
{
    return m_record->getBlockCount();
}

bool CAUCEntry::hasData() const
{
    return m_record->hasData();
}

bool CAUCEntry::readData(SDDI::CDeviceCatalogReader& reader)
{
    return m_record->readData(reader);
}

bool CAUCEntry::writeData(SDDI::CDeviceCatalogWriter& writer)
{
    return m_record->writeData(writer);
}

namespace {

// The text of the entry's property 76, or empty.
std::string nodeNameOf(const PARI::CReadParamSet& properties)
{
    const MMU::CRcPtrConst<PARI::CParameter> name = properties.getById(CAUCEntry::kNodeName);
    const PARI::CVariant* value = name.isNull() ? nullptr : name->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isString() ? value->getString() : std::string();
}

}  // namespace

std::string CAUCEntry::getDeviceEntryName() const
{
    // An entry stored as "Personal_7" with "flower.exp" in property 76 goes back to the device as
    // "flower.exp".
    const std::string kept = nodeNameOf(m_properties);
    return kept.empty() ? m_name : kept;
}

bool CAUCEntry::isValid() const
{
    const std::string kept = nodeNameOf(m_properties);
    // Both names are tested because either can become the name on the device. An empty property 76
    // is accepted, as the entry name is used then.
    return isSingleName(m_name) && (kept.empty() || isSingleName(kept)) && m_record->isIntact();
}

}  // namespace AUC
