// "FileExist" (item "Path", or "FileName"): whether the folder of the path holds a file of
// that name (compared upper-cased); the reply "FileExistResult" names the file as
// "device/folders/NAME" and says "FileFound" "true" or "false", also when the device or the
// folder is missing. "RenameFile" ("SourcePath", "DestinationName"): the file gets the new
// name, upper-cased; a status reply, failing with 14 (a node of the new name exists in the
// folder), 15 (the device refused, or the name is no single name), 16 (no such file; folders
// are not renamed), 20 (no device) and 23 (no such folder).
#pragma once

#include "machine/ADX/CDeviceCommand.h"

namespace ADX {

class CCmdFileExist : public CDeviceCommand {
public:
    CCmdFileExist(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "FileExist"; }
    std::string getReply() override;

    void visitFolder(const CFolderPtr& folder) override;

private:
    bool m_fileFound = false;
};

class CCmdRenameFile : public CDeviceCommand {
public:
    CCmdRenameFile(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "RenameFile"; }
    std::string getReply() override;

    void visitFolder(const CFolderPtr& folder) override;
    void visitEntry(const CEntryPtr& entry) override;

protected:
    void onSuccess() override;
    void onCatalogChanged(const CFolderPtr& folder) override;

private:
    CFolderPtr m_targetFolder;
    std::string m_destinationName;
    bool m_renameIssued = false;
};

}  // namespace ADX
