// "LoadFile" (item "Path"): the file's bytes with its catalogue facts. The reply is the
// content "LoadResult" with "FileName" (the name as stored), "Valid" "true", "Type" (the
// design type), "ReadOnly" and, when the entry has colour information, "DesignInfo"; the
// file's bytes follow that content inside the same frame, as they are. "LoadIcon" (item
// "Path"): the content "LoadResult" with "Valid" "true" and the entry's thumbnail as
// "DesignInfo". Failures are status replies: 10 (a file above 15 MiB), 16 (no such file),
// 17 (no such folder, or a device error), 18 (no thumbnail), 20 (no device).
#pragma once

#include <memory>

#include "machine/ADX/CDeviceCommand.h"
#include "serialisation/SERI/ISerializable.h"

namespace ADX {

// The shared part of the two: the request's path, and the first entry of the file's folder
// whose upper-cased name is the file name.
class CEntryLoadCommand : public CDeviceCommand {
public:
    std::string getReply() override;
    void visitFolder(const CFolderPtr& folder) override;
    void visitEntry(const CEntryPtr& entry) override;

protected:
    CEntryLoadCommand(const CReaderPtr& reader, std::uint32_t bodyLength, const char* traceName);
    // The matching entry.
    virtual void load(const PCC::CCatalogEntry& entry) = 0;
};

class CCmdLoadFile : public CEntryLoadCommand {
public:
    // The largest file the link carries in one reply.
    static constexpr std::size_t kLargestFile = 15u * 1024u * 1024u;

    // The file's bytes: read raw from the entry, written raw into the reply.
    class CDesignData : public SERI::ISerializable {
    public:
        SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
        const char* getName() const override { return "CDesignData"; }
        SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
        const std::string& getContent() const { return m_content; }
        // More bytes came than a reply can carry.
        bool isTooLarge() const { return m_tooLarge; }

    private:
        std::string m_content;
        bool m_tooLarge = false;
    };

    CCmdLoadFile(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "LoadFile"; }
    const std::string& getReplyHeader() override { return m_header; }
    bool hasStreamedReply() const override { return true; }
    void writeResponseStream(const CWriterPtr& writer) override;

protected:
    void load(const PCC::CCatalogEntry& entry) override;
    void onReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader) override;

private:
    std::unique_ptr<CDesignData> m_designData;
    std::string m_designInfo;
    std::string m_designType;
    bool m_readOnly = false;
    std::string m_header;
};

class CCmdLoadIcon : public CEntryLoadCommand {
public:
    CCmdLoadIcon(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "LoadIcon"; }
    void visitEntry(const CEntryPtr& entry) override;

protected:
    void load(const PCC::CCatalogEntry& entry) override;
};

}  // namespace ADX
