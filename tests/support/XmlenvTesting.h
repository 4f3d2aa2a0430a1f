// An object as an XMLENV document (inside "root") and back, for tests of serialisable classes.
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/SERI/CObj2XMLENVStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"

namespace testing_support {

inline std::string toXmlenvDocument(SERI::IComplexType& object)
{
    std::string text;
    SERI::CStringBufferWriter writer(text);
    SERI::CUtilities::writeText("<root>", writer);
    SERI::CUtilities::writeNewLine(writer);
    SERI::CObj2XMLENVStreamer streamer(&writer);
    streamer.streamComplexType(object);
    SERI::CUtilities::writeEndTag("root", writer);
    writer.flush();
    return text;
}

// The reader's state: 1 good, 2 read error, 3 bad format.
inline int fromXmlenvDocument(const std::string& text, SERI::IComplexType& object)
{
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXMLENV2ObjStreamer streamer(&reader);
    streamer.streamComplexType(object);
    return streamer.getState();
}

}  // namespace testing_support
