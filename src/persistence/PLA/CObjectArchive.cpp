/*
 * Keeps stored objects in a map keyed by class name and object id, and turns that map into one
 * file image and back. A caller loads, looks up or changes records in memory, then saves; nothing
 * reaches the disk before save. What load learned about the file stays in the object and steers
 * save: an unreadable file blocks it, and damaged bytes are copied aside first. Checksums are
 * computed only while encoding, so records may be changed in memory without touching one.
 */
#include "persistence/PLA/CObjectArchive.h"

#include <algorithm>
#include <cstring>

#include "framework/UTIL/StringUtil.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/PLA/TraceChannel.h"

namespace PLA {

namespace {

// kMagic has nine characters with its terminating zero; only the first eight belong to the file.
constexpr std::size_t kArchiveMagicSize = 8;

void putBits(std::string& out, std::uint64_t bits, int bytes)
{
    // Lowest byte first: 0x1234 written in 2 bytes gives 34 12.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Takes bytes little-endian from the position; false when they are not there.
bool takeBits(const std::string& in, std::size_t& at, int bytes, std::uint32_t& value)
{
    // The position must not lie beyond the end, or the unsigned subtraction would wrap and let the
    // read through. The position moves only on success.
    if (in.size() - at < static_cast<std::size_t>(bytes)) return false;
    value = 0;
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the higher
    // bits. At most 4 bytes fit into the value.
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += static_cast<std::size_t>(bytes);
    return true;
}

// A body starts with the object's header: u16 name length, the name, then the u16 id and
// the i32 version. A record stores the id and version in its own header too, where its
// checksum does not reach: a record whose header and body differ there is damaged. (The
// names may differ: a referred object is filed under its reference's alias.)
bool headerMatchesBody(std::uint32_t id, std::uint32_t version, const std::string& body)
{
    std::size_t at = 0;
    std::uint32_t nameLength = 0, bodyId = 0, bodyVersion = 0;
    // The name is only skipped, never compared, but its length must still lie within the body.
    if (!takeBits(body, at, 2, nameLength) || body.size() - at < nameLength) return false;
    at += nameLength;
    return takeBits(body, at, 2, bodyId) && takeBits(body, at, 4, bodyVersion) && bodyId == id && bodyVersion == version;
}

// A body starts with the object's header: u16 name length, the name, then the u16 id.
void patchBodyId(std::string& body, std::uint16_t id)
{
    // A body too short for its header is left as it is, here and at the second length check.
    if (body.size() < 2) return;
    const std::size_t nameLength =
        std::size_t(static_cast<unsigned char>(body[0])) | std::size_t(static_cast<unsigned char>(body[1])) << 8;
    // With the name "AB" the length is 2, so the id sits at bytes 4 and 5, after the two length
    // bytes and the two letters.
    const std::size_t at = 2 + nameLength;
    if (body.size() < at + 2) return;
    body[at] = static_cast<char>(id & 0xFF);
    body[at + 1] = static_cast<char>(id >> 8);
}

}  // namespace

CObjectArchive::CObjectArchive(std::string path) : m_path(std::move(path)) {}

std::string CObjectArchive::encode(const std::map<CKey, CRecord>& records)
{
    std::string out(kMagic, kArchiveMagicSize);
    // The map's order, by class name and then id, makes equal records give equal bytes. The
    // record's file position is not written.
    for (const auto& [key, record] : records) {
        putBits(out, key.first.size(), 2);
        out += key.first;
        putBits(out, key.second, 2);
        putBits(out, static_cast<std::uint32_t>(record.version), 4);
        putBits(out, record.body.size(), 4);
        putBits(out, FSAI::crcOfBytes(record.body), 4);
        out += record.body;
    }
    return out;
}

bool CObjectArchive::parse(const std::string& bytes, std::map<CKey, CRecord>& records, CDamage& damage)
{
    records.clear();
    // Failed records and a break are gathered separately, as one file can have both.
    damage = CDamage();
    // A file without the magic is damaged at its first byte.
    if (bytes.size() < kArchiveMagicSize || std::memcmp(bytes.data(), kMagic, kArchiveMagicSize) != 0) return false;
    std::size_t at = kArchiveMagicSize;
    while (at < bytes.size()) {
        // The start is remembered because the reads below move the position, while damage is
        // reported at the record's first byte.
        const std::size_t start = at;
        std::uint32_t nameLength = 0, id = 0, version = 0, bodyLength = 0, crc = 0;
        // An empty name counts as a break in the structure. The comparison with the remaining
        // bytes avoids a sum that could overflow.
        const bool whole = takeBits(bytes, at, 2, nameLength) && nameLength != 0 && bytes.size() - at >= nameLength;
        std::string name = whole ? bytes.substr(at, nameLength) : std::string();
        at += name.size();
        // The fields must be taken in the order encode writes them. A body length beyond the end
        // also stops the parse, since the next record's start is then unknown.
        if (!whole || !takeBits(bytes, at, 2, id) || !takeBits(bytes, at, 4, version) ||
            !takeBits(bytes, at, 4, bodyLength) || !takeBits(bytes, at, 4, crc) || bytes.size() - at < bodyLength) {
            damage.brokenAt = start;
            return false;
        }
        CRecord record{static_cast<std::int32_t>(version), bytes.substr(at, bodyLength), start};
        at += bodyLength;
        // The lengths still hold, so one record that fails its check costs that record only.
        if (FSAI::crcOfBytes(record.body) != crc || !headerMatchesBody(id, version, record.body)) {
            // The position already stands behind the body, so the loop goes on with the next
            // record.
            damage.failedRecords.push_back({CKey{std::move(name), static_cast<std::uint16_t>(id)}, start});
            continue;
        }
        CKey key{std::move(name), static_cast<std::uint16_t>(id)};
        // When a key occurs twice, the later record replaces the earlier one.
        records[std::move(key)] = std::move(record);
    }
    return damage.failedRecords.empty();
}

bool CObjectArchive::CReportedDamage::isNew(const std::string& bytes)
{
    // Checksum and length stand in for the contents, so the damaged file need not be kept for
    // comparison. They are computed before the lock is taken.
    const std::pair<std::uint32_t, std::size_t> signature{FSAI::crcOfBytes(bytes), bytes.size()};
    std::lock_guard guard(m_lock);
    if (m_any && m_signature == signature) return false;
    m_any = true;
    m_signature = signature;
    return true;
}

void CObjectArchive::CReportedDamage::forget()
{
    std::lock_guard guard(m_lock);
    // Clearing the flag is enough: the old signature is not looked at while it is false, so the
    // same damage counts as new again.
    m_any = false;
}

bool CObjectArchive::load(CReportedDamage* reported)
{
    // State of an earlier load must go first, or save would act on damage that no longer applies.
    m_records.clear();
    m_damagedBytes.clear();
    m_unreadable = false;
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr || !files->exists(m_path)) return true;
    std::string bytes;
    CDamage damage;
    m_unreadable = !FSAI::readFileBytes(m_path, bytes, kMaxFileSize);
    if (!m_unreadable && parse(bytes, m_records, damage)) {
        // After a clean read, damage seen before is traced again if it comes back.
        if (reported != nullptr) reported->forget();
        return true;
    }
    if (m_unreadable) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CObjectArchive: ", m_path,
                  " cannot be read; no stored object is used");
        return false;
    }
    // The bytes are kept before the check for repeated damage, so save can still copy them aside
    // when nothing is traced.
    m_damagedBytes = std::move(bytes);
    if (reported != nullptr && !reported->isNew(m_damagedBytes)) return false;
    for (const auto& [key, at] : damage.failedRecords) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CObjectArchive: ", m_path,
                  ": the record of class ", UTIL::printable(key.first), ", object id ", key.second,
                  " fails its check and is not used (the record at byte ", static_cast<std::uint32_t>(at), ")");
    }
    if (m_damagedBytes.empty()) {
        // An empty file leaves no damaged bytes, so save replaces it without making a copy.
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CObjectArchive: ", m_path,
                  " is empty: no stored object is used");
    } else if (damage.failedRecords.empty() || damage.brokenAt != 0) {
        // A broken record starts at byte 8 or later, behind the magic. Zero therefore means no
        // break when records failed, and a missing magic when none did.
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CObjectArchive: ", m_path,
                  " is damaged at byte ", static_cast<std::uint32_t>(damage.brokenAt),
                  "; the records before it are kept");
    }
    return false;
}

bool CObjectArchive::save() const
{
    // Replacing an unreadable file would destroy records that were never loaded.
    if (m_unreadable) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CObjectArchive: ", m_path,
                  " is not replaced, it could not be read");
        return false;
    }
    if (!m_damagedBytes.empty()) {
        const std::string copy = m_path + ".damaged";
        const bool kept = FSAI::replaceFileBytes(copy, m_damagedBytes);
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CObjectArchive: ",
                  kept ? "the damaged archive is kept as " : "the damaged archive could not be kept as ", copy);
        // Without the copy the archive stays untouched, as the new file would lack the records
        // that failed.
        if (!kept) return false;
    }
    if (FSAI::replaceFileBytes(m_path, encode(m_records))) return true;
    QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CObjectArchive: ", m_path,
              " could not be written");
    return false;
}

bool CObjectArchive::createWhenMissing()
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return false;
    // Encoding no records gives just the eight magic bytes, which parse accepts as a clean, empty
    // archive.
    return files->exists(m_path) || FSAI::replaceFileBytes(m_path, encode({}));
}

const CObjectArchive::CRecord* CObjectArchive::find(const std::string& className, std::uint16_t id) const
{
    const auto found = m_records.find({className, id});
    // The pointer leads into the map: it must not be used after the record is removed or the
    // archive loaded again.
    return found == m_records.end() ? nullptr : &found->second;
}

void CObjectArchive::put(const std::string& className, std::uint16_t id, CRecord record)
{
    // The body must begin with a header holding this id and the record's version; otherwise the
    // record is saved but fails its check at the next load.
    m_records[{className, id}] = std::move(record);
}

void CObjectArchive::patchObjectIds(const CIdPairs& pairs)
{
    // Moved records wait in a map of their own so that no record is moved twice. With the pairs 3
    // to 5 and 5 to 3, a record put straight back under 5 would be met again by the loop and
    // return to 3.
    std::map<CKey, CRecord> moved;
    for (auto it = m_records.begin(); it != m_records.end();) {
        // The first pair that names the id wins.
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == it->first.second; });
        if (pair == pairs.end()) {
            ++it;
            continue;
        }
        CRecord record = std::move(it->second);
        // The id in the body must follow the key, since parse compares the two.
        patchBodyId(record.body, pair->second);
        moved[{it->first.first, pair->second}] = std::move(record);
        it = m_records.erase(it);
    }
    for (auto& [key, record] : moved) m_records[key] = std::move(record);
}

}  // namespace PLA
