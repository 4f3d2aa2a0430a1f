// "LoadObject": one stored object of a device as XML text. The request names the device
// ("ClassName") and the object, a folder of the device's root, by name ("ObjectName", exact)
// or by id ("ObjectId", 4 bytes); the first child in descending name order that matches
// either is taken. The reply is the content "LoadResult" with "Valid" "true", followed inside
// the frame by the text:
//
//     <OBJECT>                                      (every line ends in CR LF,
//     <SRC_INFO ID="12 ">                            but the third, which ends in CR)
//     <FolderEntries SIZE="0">
//     <Element TYPE="CatalogEntry">
//     <DataItem name="entry">                        (one per entry of the object folder,
//     ...the entry's properties as a ParameterSet    in descending name order)
//     </DataItem>
//     </Element>
//     </FolderEntries>
//     </SRC_INFO>
//     </OBJECT>
//
// Failures are status replies: 5 ("ObjectId" not 4 bytes), 7 (no such object, or it is no
// folder), 17 (a device error), 20 (no device).
#pragma once

#include "machine/ADX/CDeviceCommand.h"

namespace ADX {

class CCmdLoadObject : public CDeviceCommand {
public:
    CCmdLoadObject(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "LoadObject"; }
    std::string getReply() override { return statusReply(false, getErrorCode()); }
    const std::string& getReplyHeader() override;
    bool hasStreamedReply() const override { return true; }
    void writeResponseStream(const CWriterPtr& writer) override;

    void visitFolder(const CFolderPtr& folder) override;
    void visitEntry(const CEntryPtr& entry) override;

    const std::string& getXml() const { return m_xml; }

protected:
    void onDevice(SDDI::ILogicDevice* device) override;
    void onFolder(const CFolderPtr& folder) override;
    void onError() override;
    void onReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader) override;
    void onCatalogChanged(const CFolderPtr& folder) override;

private:
    void writeObject(const PCC::CCatalogFolder& object);

    bool m_objectFound = false;
    std::int32_t m_objectId = 0;
    bool m_hasObjectId = false;
    std::string m_objectName;
    std::string m_xml;
    std::string m_header;
};

}  // namespace ADX
