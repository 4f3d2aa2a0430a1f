/*
 * Reads and writes the version record of a backup and keeps the version in force in step with it.
 * That version and the updater are shared beyond the single object, so creating, loading, saving
 * or destroying a CAUCVersion changes what applyUpdate and other users of the version see.
 */
#include "machine/AUC/CAUCVersion.h"

#include <memory>

#include "machine/AUC/BackupFolder.h"
#include "machine/AUC/CAUCEntry.h"
#include "machine/AUC/ObjectFiles.h"
#include "machine/AUC/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "serialisation/SERI/Serialize.h"
#include "system/VER/CVersionInfo.h"

namespace AUC {

namespace {

std::unique_ptr<CAUCVersion::CUpdateFromOldVersion>& updater()
{
    static std::unique_ptr<CAUCVersion::CUpdateFromOldVersion> instance;
    return instance;
}

std::string applicationVersionText()
{
    return VER::CVersionInfo("SimulatorHalvornZorva", 34, 51, 41, 16517).getText();
}

}  // namespace

void CAUCVersion::CUpdateFromVersion1::update(CAUCEntry& entry)
{
    entry.addProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kReadOnly, new PARI::CVariant(false))));
}

CAUCVersion::CAUCVersion() : m_applicationVersion(applicationVersionText()), m_version(kOwnBackupVersion)
{
    setCurrentBackupVersion(kOwnBackupVersion);
}

CAUCVersion::~CAUCVersion()
{
    // The updater goes with the object, so the object has to outlive the reading of the entries.
    updater().reset();
}

void CAUCVersion::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "AucVersion", m_version);
    // The version is streamed first because it decides whether this field follows. On reading,
    // m_version already holds the file's value here.
    if (m_version > 1) SERI::stream(context, "ApplicationVersion", m_applicationVersion);
}

SERI::IInputStreamer& CAUCVersion::readFrom(SERI::IInputStreamer& streamer)
{
    IComplexType::readFrom(streamer);
    setCurrentBackupVersion(m_version);
    // Cleared first, so a newer backup read after a version-1 backup does not keep its updater.
    updater().reset();
    if (m_version == 1) updater() = std::make_unique<CUpdateFromVersion1>();
    return streamer;
}

bool CAUCVersion::load()
{
    const std::string path = makeBackupPath(kFileName, true);
    const std::uint32_t before = currentBackupVersion();
    if (readObjectFile(path, *this, false)) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "the version file ", path,
              " could not be read");
    // readFrom may have changed the version before the read failed. With 5 in force and a 1 read,
    // both places go back to 5.
    m_version = before;
    setCurrentBackupVersion(before);
    updater().reset();
    return false;
}

bool CAUCVersion::save()
{
    // An earlier load may have left an older version here; a 1 would also leave out the
    // application version.
    m_version = kOwnBackupVersion;
    m_applicationVersion = applicationVersionText();
    setCurrentBackupVersion(kOwnBackupVersion);
    return writeObjectFile(makeBackupPath(kFileName, true), *this, false);
}

void CAUCVersion::applyUpdate(CAUCEntry& entry)
{
    if (updater()) updater()->update(entry);
}

}  // namespace AUC
