/*
 * Answers where a backup file lies and how its version encodes it, and checks names read from the
 * stick. The answers follow two shared values, so both have to be set before a path is built or a
 * task is started.
 */
#include "machine/AUC/BackupFolder.h"

#include <atomic>

#include "persistence/FSAI/IAbstractFactory.h"

namespace AUC {

namespace {

std::atomic<bool> s_atRoot{false};
std::atomic<std::uint32_t> s_version{kOwnBackupVersion};

}  // namespace

std::string makeBackupPath(const std::string& name, bool underBackup)
{
    if (!underBackup) return name;
    return std::string(kMemoryStick) + "/" + (s_atRoot.load() ? "" : "Backup/") + name;
}

void setBackupAtRoot(bool atRoot)
{
    s_atRoot.store(atRoot);
}

bool isBackupAtRoot()
{
    return s_atRoot.load();
}

bool createBackupFolder()
{
    // Cleared first, so the flag is down even when the folder cannot be created.
    setBackupAtRoot(false);
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    return files != nullptr && files->createFolder(kBackupDevice);
}

std::uint32_t currentBackupVersion()
{
    return s_version.load();
}

void setCurrentBackupVersion(std::uint32_t version)
{
    s_version.store(version);
}

bool isBinaryCatalog()
{
    return currentBackupVersion() > 2;
}

bool isBeforeVersion4()
{
    return currentBackupVersion() < 4;
}

bool isElementTreePackerDevice(const std::string& deviceName)
{
    // Read once, so all the comparisons see the same version. "Personal" gives false for 2, true
    // for 4 and false for 5.
    const std::uint32_t version = currentBackupVersion();
    if (version <= 2) return false;
    if (version <= 4) return true;
    return deviceName != "MyCombination" && deviceName != "Personal";
}

bool isSingleName(const std::string& name)
{
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    for (const char c : name) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as control
        // characters where char is signed.
        if (c == '/' || c == '\\' || c == ':' || c == '|' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

bool isPlainText(const std::string& text)
{
    if (text.size() > 64) return false;
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E || c == '/' || c == '\\') return false;
    }
    return true;
}

}  // namespace AUC
