// The script commands of the file access and of the EEPROM image. Each does its work when it
// executes and succeeds, or fails with an Error line on the session's channel:
//
//   CCmdFSADirectoryMake         "Path": makes the folder and those above it.
//   CCmdFSAWriteFile             "FileName", "Data": writes the file anew, one byte per value of
//                                Data (a value above 255 fails the command, nothing written).
//   CCmdFSAEEpromBackupSave      "FileName": the 4096-byte EEPROM image into the file.
//   CCmdFSAEEpromBackupRestore   "FileName": the image of the file back into the EEPROM; the
//                                file must hold exactly one image with the magic and layout.
//   CCmdFSAFormatEeprom          "KeepServiceData" (1 when not given): formats the image.
//   CCmdFSAEepromReadFixedData   "Offset", "VariableName": the signed 32-bit word of the
//                                service data at the byte offset (0 to 1596) into the variable.
//   CCmdFSAEepromWriteFixedData  "Offset", "Value": writes that word.
//
// Paths are below the data root ("V:"); one that could leave it is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/CMDI/CToVariableCmd.h"
#include "commands/CMDI/CommandClass.h"

namespace FSACmd {

// The shape of these commands: perform does the work at once; false fails the command.
class CFileAccessCmd : public CMDI::ICmd {
protected:
    virtual bool perform() = 0;
    void execute() override;
    // Traces the text as an Error of the command; false.
    bool fail(const std::string& text) const;
    // Whether a path from the script may be used (traced when not).
    bool usablePath(const char* attribute, const std::string& path) const;
};

class CCmdFSADirectoryMake : public CMDI::TCmd<CCmdFSADirectoryMake, CFileAccessCmd> {
    QEL_COMMAND(CCmdFSADirectoryMake);
    void serialize(SERI::ISerContext& context) override;

private:
    bool perform() override;
    std::string m_path;
};

class CCmdFSAWriteFile : public CMDI::TCmd<CCmdFSAWriteFile, CFileAccessCmd> {
    QEL_COMMAND(CCmdFSAWriteFile);
    void serialize(SERI::ISerContext& context) override;

private:
    bool perform() override;
    std::string m_fileName;
    std::vector<std::uint32_t> m_data;
};

class CCmdFSAEEpromBackupSave : public CMDI::TCmd<CCmdFSAEEpromBackupSave, CFileAccessCmd> {
    QEL_COMMAND(CCmdFSAEEpromBackupSave);
    void serialize(SERI::ISerContext& context) override;

private:
    bool perform() override;
    std::string m_fileName;
};

class CCmdFSAEEpromBackupRestore : public CMDI::TCmd<CCmdFSAEEpromBackupRestore, CFileAccessCmd> {
    QEL_COMMAND(CCmdFSAEEpromBackupRestore);
    void serialize(SERI::ISerContext& context) override;

private:
    bool perform() override;
    std::string m_fileName;
};

class CCmdFSAFormatEeprom : public CMDI::TCmd<CCmdFSAFormatEeprom, CFileAccessCmd> {
    QEL_COMMAND(CCmdFSAFormatEeprom);
    void serialize(SERI::ISerContext& context) override;

private:
    bool perform() override;
    bool m_keepServiceData = true;
};

class CCmdFSAEepromReadFixedData : public CMDI::TCmd<CCmdFSAEepromReadFixedData, CMDI::CToVariableCmd> {
    QEL_COMMAND(CCmdFSAEepromReadFixedData);
    void serialize(SERI::ISerContext& context) override;

private:
    bool readValue(double& value) override;
    std::int32_t m_offset = 0;
};

class CCmdFSAEepromWriteFixedData : public CMDI::TCmd<CCmdFSAEepromWriteFixedData, CFileAccessCmd> {
    QEL_COMMAND(CCmdFSAEepromWriteFixedData);
    void serialize(SERI::ISerContext& context) override;

private:
    bool perform() override;
    std::int32_t m_offset = 0;
    std::int32_t m_value = 0;
};

}  // namespace FSACmd
