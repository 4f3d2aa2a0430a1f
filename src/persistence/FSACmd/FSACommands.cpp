/*
 * Carries out the script commands for files and the EEPROM image. Each serialize ties the members
 * to named script attributes; execute then runs perform once and turns its result into the success
 * or failure notification. Script paths are checked before a file or the device is touched, and
 * failures in perform go through fail, which traces the reason. Reading fixed data takes another
 * route: it hands its value to the CToVariableCmd base through readValue.
 */
#include "persistence/FSACmd/FSACommands.h"

#include "framework/TCSI/TraceLevels.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CPathResolver.h"
#include "persistence/SDD/CEepromLayout.h"
#include "persistence/SDDI/IEepromDevice.h"
#include "serialisation/SERI/CBufferedFileReader.h"
#include "serialisation/SERI/CBufferedFileWriter.h"
#include "serialisation/SERI/Serialize.h"

namespace FSACmd {

namespace {

// May give null; the callers test for it and treat it like a failed device access.
SDDI::IEepromDevice* eeprom()
{
    return SDDI::IEepromDevice::getInstance();
}

// Writes the bytes as the whole new content of the file; true when all are there.
bool writeWholeFile(const std::string& path, const std::string& bytes)
{
    SERI::CBufferedFileWriter file(path, true);
    if (!file.isOK()) return false;
    // Empty content skips the write and succeeds if the file opens and closes.
    if (!bytes.empty() && file.writeRaw(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size())) {
        return false;
    }
    // The result of close counts as well, so an error that shows only on closing still fails the
    // command.
    return file.close();
}

}  // namespace

void CFileAccessCmd::execute()
{
    if (perform()) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

// Returns false so that perform can end in "work || fail(text)", where the text is traced only if
// the work failed.
bool CFileAccessCmd::fail(const std::string& text) const
{
    trace(text, TCSI::Level::Error);
    return false;
}

bool CFileAccessCmd::usablePath(const char* attribute, const std::string& path) const
{
    // Null means the path is usable; otherwise the reason is a phrase that completes "it ..." in
    // the traced line.
    const char* refusal = FSAWin32::CPathResolver::refusalReason(path);
    if (refusal == nullptr) return true;
    return fail(std::string(attribute) + " refused, it " + refusal + ": " + path);
}

void CCmdFSADirectoryMake::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Path", m_path);
}

bool CCmdFSADirectoryMake::perform()
{
    if (!usablePath("Path", m_path)) return false;
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files != nullptr && files->createFolder(m_path)) return true;
    return fail("the folder could not be made: " + m_path);
}

void CCmdFSAWriteFile::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "FileName", m_fileName);
    SERI::stream(context, "Data", m_data);
}

bool CCmdFSAWriteFile::perform()
{
    if (!usablePath("FileName", m_fileName)) return false;
    std::string bytes;
    // All bytes are gathered before the file is opened: with Data 65, 256 the command fails at 256
    // and the file's earlier content stays.
    for (const std::uint32_t value : m_data) {
        if (value > 255) return fail("Data holds " + std::to_string(value) + ", which is no byte");
        bytes += static_cast<char>(value);
    }
    return writeWholeFile(m_fileName, bytes) || fail("the file could not be written: " + m_fileName);
}

void CCmdFSAEEpromBackupSave::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "FileName", m_fileName);
}

bool CCmdFSAEEpromBackupSave::perform()
{
    if (!usablePath("FileName", m_fileName)) return false;
    std::string image;
    SDDI::IEepromDevice* device = eeprom();
    // The image is read before the file is opened, so a failed read leaves an existing backup as
    // it was.
    if (device == nullptr || !device->readImage(image)) return fail("the EEPROM image could not be read");
    return writeWholeFile(m_fileName, image) || fail("the file could not be written: " + m_fileName);
}

void CCmdFSAEEpromBackupRestore::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "FileName", m_fileName);
}

bool CCmdFSAEEpromBackupRestore::perform()
{
    if (!usablePath("FileName", m_fileName)) return false;
    constexpr int kImageSize = static_cast<int>(SDD::EepromLayout::kImageSize);
    SERI::CBufferedFileReader file(m_fileName, "", SERI::CBufferedFileReader::kBinary);
    if (!file.hasMore()) return fail("the file could not be read: " + m_fileName);
    // The size must match exactly, because the read below takes only kImageSize bytes and would
    // not notice a longer file: 4095 and 4097 bytes are both refused.
    if (file.getBytesLeft() != kImageSize) {
        return fail(m_fileName + " holds " + std::to_string(file.getBytesLeft()) + " bytes, not an image of " +
                    std::to_string(kImageSize));
    }
    std::string image(SDD::EepromLayout::kImageSize, '\0');
    // The device is reached only after a complete read, so a short read leaves the EEPROM
    // untouched.
    if (file.readRaw(image.data(), kImageSize) != kImageSize) return fail("the file could not be read: " + m_fileName);
    SDDI::IEepromDevice* device = eeprom();
    return (device != nullptr && device->writeImage(image)) || fail("the EEPROM image was not restored from " + m_fileName);
}

void CCmdFSAFormatEeprom::serialize(SERI::ISerContext& context)
{
    SERI::streamOptional(context, "KeepServiceData", m_keepServiceData, true);
}

bool CCmdFSAFormatEeprom::perform()
{
    SDDI::IEepromDevice* device = eeprom();
    return (device != nullptr && device->format(m_keepServiceData)) || fail("the EEPROM could not be formatted");
}

void CCmdFSAEepromReadFixedData::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Offset", m_offset);
    SERI::stream(context, "VariableName", m_variable);
}

bool CCmdFSAEepromReadFixedData::readValue(double& value)
{
    std::int32_t word = 0;
    SDDI::IEepromDevice* device = eeprom();
    const bool read = device != nullptr && device->readFixedData(m_offset, word);
    // Set even when the read failed (0 without a device), so the returned bool, not the value,
    // tells success. A double holds each 32-bit integer exactly.
    value = word;
    if (!read) trace("no fixed data read at offset " + std::to_string(m_offset), TCSI::Level::Error);
    return read;
}

void CCmdFSAEepromWriteFixedData::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Offset", m_offset);
    SERI::stream(context, "Value", m_value);
}

bool CCmdFSAEepromWriteFixedData::perform()
{
    SDDI::IEepromDevice* device = eeprom();
    // A missing device and a refused write end in the same message.
    return (device != nullptr && device->writeFixedData(m_offset, m_value)) ||
           fail("no fixed data written at offset " + std::to_string(m_offset));
}

}  // namespace FSACmd
