// "LoadFile" (item "Path"): the file's bytes with its catalogue facts. The reply is the
// content "LoadResult" with "FileName" (the name as stored), "Valid" "true", "Type" (the
// design type), "ReadOnly" and, when the entry has colour information, "DesignInfo"; the
// file's bytes follow that content inside the same frame, as they are. "LoadIcon" (item
// "Path"): the content "LoadResult" with "Valid" "true" and the entry's thumbnail as
// "DesignInfo". Failures are status replies: 10 (a file above 15 MiB), 16 (no such file),
// 17 (no such folder, or a device error), 18 (no thumbnail), 20 (no device).
#pragma once

#include <cstddef>
#include <string>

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

    // The file's bytes, read raw from the entry onto the end of a reply frame that holds the
    // reply's items already: the file is held once, in the frame that goes out.
    class CDesignData : public SERI::ISerializable {
    public:
        explicit CDesignData(std::string& frame) : m_frame(frame) {}
        SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
        const char* getName() const override { return "CDesignData"; }
        SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
        // The bytes read, behind the items.
        std::size_t getSize() const { return m_frame.size() - m_start; }
        // More bytes came than a reply can carry: the frame holds none of them.
        bool isTooLarge() const { return m_tooLarge; }

    private:
        std::string& m_frame;
        std::size_t m_start = 0;
        bool m_tooLarge = false;
    };

    CCmdLoadFile(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "LoadFile"; }
    bool hasFramedReply() const override { return !m_frame.empty(); }
    std::string takeFramedReply() override;

protected:
    void load(const PCC::CCatalogEntry& entry) override;
    void onReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader) override;

private:
    std::string m_designInfo;
    std::string m_designType;
    bool m_readOnly = false;
    std::uint32_t m_sizeHint = 0;
    std::string m_frame;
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
