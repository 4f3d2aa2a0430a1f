// "StoreFolder" (items "Path", "Bitmap"): makes a folder on the embroidery card "EBY_PC_CARD"
// (the last part of the path, upper-cased) and gives it the thumbnail "Bitmap" (property 44)
// and "not read-only" (78); a folder of that name (in any case) only gets the properties.
// Failures: 0 (no path), 21 (no device in the path), 25 (another device), 29 (no single
// name, a thumbnail above 65,535 bytes), 20 (no device), 17 (a folder of the path missing,
// or the device refused), 22 (a file has the name).
//
// "StoreFile" (items "Path", "Bitmap", "DesignInfo", "Action"): makes a file on any device
// (the last part of the path, upper-cased) with the bytes that follow the items in the
// request's frame, the thumbnail (44), the colour information "DesignInfo" (79) and "not
// read-only" (78). The file is written whole or not at all: the free space is checked before
// the file is made, and a file made for a store that then fails is taken away again.
// Failures: 0, 21, 29, 20, 17, 13 (the folder is read-only), 14 (a file or folder of the
// name, in any case), 8 (too little space, or writing failed), 4 (the bytes could not be
// taken from the request), 10 (more than 15 MiB of bytes: refused before anything is made).
// The bytes go from the request to the file in pieces, never copied whole. With "Action"
// "stitchout" the design goes to the embroidery side instead (CAdxEmmReader): "true" once it
// was read, 25 when it was let go unread.
#pragma once

#include <memory>

#include "machine/ADX/CAdxEmmReader.h"
#include "machine/ADX/CDeviceCommand.h"
#include "machine/ADX/LoadCommands.h"

namespace ADX {

class CADXMsgBusClient;

// The shared part: the path, the thumbnail, the walk to the parent folder.
class CStoreCommand : public CDeviceCommand {
public:
    std::string getReply() override;

protected:
    CStoreCommand(const CReaderPtr& reader, const char* traceName, CADXMsgBusClient* busClient);

    // The checks of execute before the device is asked; false (the code set) when one fails.
    bool checkTarget();
    // The folder of the new node, or null (ended with 17).
    CFolderPtr targetParent(const CFolderPtr& root);
    // The new node's properties: 44 from the bitmap (when sent) and 78 false.
    SDDI::ILogicDevice::CPropertiesPtr baseProperties() const;

    std::string m_bitmap;
    CADXMsgBusClient* m_busClient;
};

class CCmdStoreFolder : public CStoreCommand {
public:
    CCmdStoreFolder(const CReaderPtr& reader, std::uint32_t bodyLength, CADXMsgBusClient* busClient);

    bool execute() override;
    const char* getName() const override { return "StoreFolder"; }

protected:
    void onFolder(const CFolderPtr& folder) override;

private:
    enum class EPhase { Walk, Creating, Setting };

    void setProperties(const CFolderPtr& folder);

    EPhase m_phase = EPhase::Walk;
};

class CCmdStoreFile : public CStoreCommand, public IAdxEmmReaderDoneCallback {
public:
    // The most bytes a stored file holds: as many as a load gives back.
    static constexpr std::size_t kLargestFile = CCmdLoadFile::kLargestFile;

    CCmdStoreFile(const CReaderPtr& reader, std::uint32_t bodyLength, CADXMsgBusClient* busClient);

    bool execute() override;
    const char* getName() const override { return "StoreFile"; }

    // The stitch-out's end.
    void onCancel() override;
    void onReadDone() override;

protected:
    void onFolder(const CFolderPtr& folder) override;
    void onEntry(const CEntryPtr& entry) override;
    void onWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer) override;
    void onError() override;
    void onSuccess() override;

private:
    bool stitchOut();
    // The made file goes again; the command then ends with the code.
    void takeBack(std::int32_t code);
    bool enoughSpace(std::int64_t size);

    std::string m_action;
    std::string m_designInfo;
    CFolderPtr m_parent;
    CEntryPtr m_entry;
    bool m_created = false;
    bool m_takingBack = false;
    std::int32_t m_failure = ErrorCode::kNone;
};

}  // namespace ADX
