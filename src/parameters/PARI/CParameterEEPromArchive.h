// The keeper of the USER values of the EEPROM parameters (catalogue flag 0x40): one per
// process, made at its first use. The values live in the parameter block of the EEPROM and,
// as a second copy with the same bytes, in the file "ParamEEPromBackup.bin" of the data root;
// parameters 74 and 75 live in the EEPROM header fields 2 and 3 instead. The value streaming
// of parameter sets reaches it as its IParameterArchive once the program entry has installed
// it: writing a set's USER values stores the EEPROM ones here and writes the block, reading
// them lets the values kept here win.
//
// The parameter block (before the EEPROM deflates it) is the byte stream of one collection
// "Values": a signed 32-bit count, then per value in ascending id order {"Id" signed 16 bit,
// "VARIANT_TYPE" unsigned 16 bit, "VARIANT_VALUE" in the form of its type}.
//
// At start the block is read; an item of an id the catalogue lacks is skipped, an item that
// cannot be read ends the reading (Errors on "PARI"). When the block holds no values or could
// not be read to its end, the backup file adds the values the block lacked and the EEPROM is
// rewritten. When the block was read whole, a backup file that does not hold its bytes
// (damaged, older or missing) is written anew from it. The backup is replaced as a whole
// (temporary file, then rename). A block the
// EEPROM refuses (over 2240 bytes) or fails to take is an Error; the backup then holds the
// newer values, and the EEPROM is left without a block so that the backup wins at the next
// start.
#pragma once

#include <cstdint>
#include <string>

#include "framework/OXF/OMProtected.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/IParameterArchive.h"
#include "serialisation/SERI/ICollectionAttribute.h"

namespace PARI {

class CRwParamSet;

class CParameterEEPromArchive : public CParameter::CParameterCB, public IParameterArchive {
public:
    static constexpr const char* kBackupFileName = "ParamEEPromBackup.bin";
    // The parameters kept in the header fields, and their fields.
    static constexpr std::int32_t kContrastId = 74;
    static constexpr std::int32_t kBrightnessId = 75;

    // The collection of a set's values: per member {"Id", "VARIANT_TYPE", "VARIANT_VALUE"},
    // written from the members' effective values (type 0 for a member without TEMP value)
    // and read into new members of an empty DEFAULT and the value as TEMP. Reading skips an
    // id the catalogue lacks and a value that does not fit the catalogue type (Errors on
    // "PARI"); an item that cannot be read stops it with the streamer's bad state.
    class CValueStreamer : public SERI::ICollectionAttribute {
    public:
        // Neither the name nor the set is copied or owned.
        CValueStreamer(const char* name, CRwParamSet& set);
        SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
        SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
        // Items of the last reading that were skipped.
        std::int32_t getSkipped() const { return m_skipped; }

    private:
        CRwParamSet& m_set;
        std::int16_t m_id = 0;
        std::int32_t m_skipped = 0;
    };

    // The archive, made at the first call (Algorithms of start-up: the EEPROM, else the backup).
    static CParameterEEPromArchive& getInstance();
    // Makes it the archive of the value streaming (it is then made at its first use).
    static void install();
    // Removes it from the value streaming and deletes it (nothing is written).
    static void uninstall();

    // The value kept for the id (74 and 75: the header field); none when there is none.
    MMU::CRcPtrConst<CVariant> getValue(std::int32_t id) override;
    // Null or an empty value clears the kept value (74 and 75: ignored).
    void setValue(std::int32_t id, const CVariant* value) override;
    void clearValue(std::int32_t id) override;
    // When values changed: the block to the EEPROM and the backup file.
    void synchronizeEEProm() override;
    // The values of the backup file replace the kept ones and go to the EEPROM; a backup file
    // that is missing or cannot be read to its end changes nothing (an Error; false).
    bool takeBackup() override;

    // Values changed since the EEPROM last took them.
    bool isModified() const;

    void parameterChanged(CParameter& changed) override;

private:
    CParameterEEPromArchive();
    ~CParameterEEPromArchive() override;

    void start();
    // The backup file against the block the EEPROM delivered: one that is missing, damaged
    // or different is written anew from it (traced when it was there).
    void checkBackup(const std::string& block);
    // Reads a block into the set: false when it could not be read to its end.
    bool readBlock(const std::string& bytes, CRwParamSet& into, const char* source);
    // The values of the other set whose ids this one lacks; true when any was added.
    bool addMissing(const CRwParamSet& from);
    std::string writeBlock();

    OXF::OMProtected m_lock;
    bool m_modified = false;
    const std::string m_backupFileName = kBackupFileName;
    CRwParamSet* m_values;
};

}  // namespace PARI
