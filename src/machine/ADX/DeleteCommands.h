// "DeleteFolder" (item "Path"): deletes an empty folder of the embroidery card "EBY_PC_CARD";
// the last part of the path names it (upper-cased, matched exactly, else ignoring case). The
// status reply is "true" once the device has deleted it; failures: 0 (no path), 21 (no device
// in the path), 25 (another device), 20 (no device), 17 (a folder of the path missing, or the
// device refused), 23 (no such folder; a file of that name is no folder), 24 (not empty).
//
// "DeleteFile" (item "Path"): deletes a file of any device, the last part of the path
// compared upper-cased with the folder's files. Failures: 0, 20, 17, 16 (no such file;
// folders are not deleted), 11 (the device refused).
#pragma once

#include "machine/ADX/CDeviceCommand.h"

namespace ADX {

// The shared part: the path item, the walk to the folder of the target, the status reply.
class CDeleteCommand : public CDeviceCommand {
public:
    std::string getReply() override;

protected:
    CDeleteCommand(const CReaderPtr& reader, std::uint32_t bodyLength, const char* traceName, const char* command,
                   std::int32_t deviceErrorCode);
    // The folder that holds the target, or null (the command has ended with 17).
    CFolderPtr targetParent(const CFolderPtr& root);
    void succeed();

    bool m_deleting = false;
};

class CCmdDeleteFolder : public CDeleteCommand {
public:
    CCmdDeleteFolder(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "DeleteFolder"; }

protected:
    // The root starts the walk; the parent delivered once the delete was asked for is the
    // device's confirmation.
    void onFolder(const CFolderPtr& folder) override;
    void onSuccess() override { succeed(); }
};

class CCmdDeleteFile : public CDeleteCommand {
public:
    CCmdDeleteFile(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "DeleteFile"; }

    void visitFolder(const CFolderPtr& folder) override;
    void visitEntry(const CEntryPtr& entry) override;

protected:
    void onSuccess() override { succeed(); }

private:
    CFolderPtr m_currentFolder;
};

}  // namespace ADX
