// The reader handle of a stitch program made from a chain of stitch points: at construction
// it writes the program as XMLENV text, keeps the in-memory form (version 3) and stores the
// catalog-entry form (version 2) as "ornavia.usd" in the application-data folder. Reading
// parses the kept text into the object a consumer hands it, as a stored program would be.
#pragma once

#include <cstdint>
#include <string>

#include "persistence/SDDI/CDeviceCatalogReader.h"

namespace UICSew {

class CStitchPoint;

class CUSPReader : public SDDI::CDeviceCatalogReader {
public:
    static constexpr const char* kFileName = "ornavia.usd";
    // The sideways feed moves at most this far (micrometres) in one action.
    static constexpr std::int32_t kMaxFeedPerAction = 1080;

    // With a chain, writes both versions (the chain stays the caller's); with none the text
    // stays empty and no file is written.
    explicit CUSPReader(const CStitchPoint* first);

    // Parses the text into the target; false for an empty or broken text or a failed read.
    // A target that is not an object reads nothing and gets the reader's state.
    bool readObject(SERI::ISerializable& target);
    bool read(SERI::ISerializable& target) override { return readObject(target); }

    const std::string& getText() const { return m_text; }
    bool hasSidewaysMotion() const { return m_hasSidewaysMotion; }
    // Whether the last construction stored the file.
    bool wasFileWritten() const { return m_fileWritten; }

    // Reads a stitch-program text as readObject does.
    static bool readText(const std::string& text, SERI::ISerializable& target);

    // The document of one version (2 or 3) for the chain, as the constructor writes it.
    static std::string buildDocument(const CStitchPoint* first, int version);

private:
    void writeStitchProgramXml(const CStitchPoint* first);

    bool m_hasSidewaysMotion = false;
    bool m_fileWritten = false;
    std::string m_text;
};

}  // namespace UICSew
