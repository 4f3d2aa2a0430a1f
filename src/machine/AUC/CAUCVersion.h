// The backup's version file "AUCVersion.xml" (object XML, "AUCVersion": "AucVersion" and, above
// version 1, "ApplicationVersion"). A save writes it with the program's own backup version 5;
// a restore reads it before it touches any device, which puts the version read in force for
// the rest of the restore (BackupFolder.h) and, for a version-1 backup, installs the updater
// that marks every restored entry as not read-only.
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/SERI/IComplexType.h"

namespace AUC {

class CAUCEntry;

class CAUCVersion : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "AUCVersion";
    static constexpr const char* kFileName = "AUCVersion.xml";
    static constexpr std::int32_t kReadOnly = 78;  // QEL_CATALOG_IS_READ_ONLY

    // The adaptation of every entry read from a backup of an older version.
    class CUpdateFromOldVersion {
    public:
        virtual ~CUpdateFromOldVersion() = default;
        virtual void update(CAUCEntry& entry) = 0;
    };
    class CUpdateFromVersion1 : public CUpdateFromOldVersion {
    public:
        void update(CAUCEntry& entry) override;
    };

    // Puts the own version 5 in force.
    CAUCVersion();
    // Deletes the package's updater.
    ~CAUCVersion() override;

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // Reads the version file of the backup folder. Decision: false (and nothing changed) when
    // the file is missing or does not read cleanly, so a restore never guesses the encoding.
    bool load();
    // Writes the version file with version 5 in force; whether it was written.
    bool save();

    std::uint32_t getBackupVersion() const { return m_version; }
    const std::string& getApplicationVersion() const { return m_applicationVersion; }

    // Lets the package's updater adapt an entry just read; nothing without one.
    static void applyUpdate(CAUCEntry& entry);

private:
    std::string m_applicationVersion;
    std::uint16_t m_objectId = 1;
    std::uint32_t m_version;
};

}  // namespace AUC
