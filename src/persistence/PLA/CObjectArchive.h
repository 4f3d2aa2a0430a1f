// The archive of stored objects, "UserSettings.oba" in the data root: each object under
// its catalogue class name and object id, as the binary object stream of the object.
// The archive is read whole for each request and replaced whole (temporary file, flush,
// rename, read back), so an interrupted store leaves the old archive and another program
// may copy a new archive over it at any time (the update backup does).
//
// File: "PLAOBA01", then records until the end, each: u16 length and the class name, u16
// object id, i32 version, u32 body length, u32 crc32 of the body, the body.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace PLA {

class CObjectArchive {
public:
    static constexpr const char* kFileName = "UserSettings.oba";
    static constexpr char kMagic[9] = "PLAOBA01";
    static constexpr std::size_t kMaxFileSize = 64u << 20;

    struct CRecord {
        std::int32_t version = 0;
        std::string body;
        std::size_t at = 0;  // the byte of the file at which it was read
    };
    using CKey = std::pair<std::string, std::uint16_t>;
    using CIdPairs = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

    // What a reader that reads the file again and again has traced already: the damage of
    // one file is traced once, until the file has changed (or read cleanly in between).
    class CReportedDamage {
    public:
        // True (and remembered) for damaged bytes not reported last.
        bool isNew(const std::string& bytes);
        void forget();

    private:
        std::mutex m_lock;
        bool m_any = false;
        std::pair<std::uint32_t, std::size_t> m_signature;
    };

    explicit CObjectArchive(std::string path = kFileName);

    // Reads the file; a missing file is an empty archive. A record that fails its check is
    // left out (an Error trace names the file, the record's class, id and byte) and the
    // records after it are read; a file whose structure breaks gives the records before the
    // break. Either way a damaged file answers false. With a memory of what was reported,
    // damage reported last is not traced again.
    bool load(CReportedDamage* reported = nullptr);
    // Writes the records in place of the file; true when the new file is in place. The
    // file of a damaged archive is first kept beside it, as "<file>.damaged"; one that
    // could not be read at all is not replaced.
    bool save() const;
    // Writes the empty archive when there is no file.
    bool createWhenMissing();

    const CRecord* find(const std::string& className, std::uint16_t id) const;
    bool contains(const std::string& className, std::uint16_t id) const { return find(className, id) != nullptr; }
    void put(const std::string& className, std::uint16_t id, CRecord record);
    // Every record whose id is the first of a pair takes the second (the id in its body
    // too); all pairs apply at once. A moved record replaces one that had its new key.
    void patchObjectIds(const CIdPairs& pairs);

    const std::map<CKey, CRecord>& getRecords() const { return m_records; }
    const std::string& getPath() const { return m_path; }

    // What parse found wrong: the keys of records that failed their check with the byte at
    // which each begins, and the byte at which the structure broke (0 also for a file
    // without the magic).
    struct CDamage {
        std::vector<std::pair<CKey, std::size_t>> failedRecords;
        std::size_t brokenAt = 0;
    };

    // The file bytes of the records, and back; parse keeps every record it could read.
    static std::string encode(const std::map<CKey, CRecord>& records);
    static bool parse(const std::string& bytes, std::map<CKey, CRecord>& records, CDamage& damage);

private:
    std::string m_path;
    std::map<CKey, CRecord> m_records;
    std::string m_damagedBytes;  // the file as read, when it was damaged
    bool m_unreadable = false;   // there is a file, but it could not be read
};

}  // namespace PLA
