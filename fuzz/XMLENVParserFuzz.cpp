// libFuzzer target: any bytes through the XMLENV parser (both input forms, with and
// without a stop element) and every query of the element tree it builds.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "framework/OSSWin32/COSServiceMGR.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/CXMLENVElement.h"
#include "serialisation/SERI/CXMLENVParser.h"

namespace {

void walk(SERI::CXMLENVElement& top)
{
    std::map<std::string, std::int32_t> counts;
    top.countChildrenByName(counts);
    for (const auto& [name, count] : counts) {
        (void)count;
        while (SERI::CXMLENVElement* found = top.findChild(name, true)) {
            found->findAttribute("TYPE");
            SERI::CUtilities::unescapeText(found->getText());
            found->splitText();
        }
    }
    top.findChild("e", false);
    top.dumpTree();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Error lines take counted writers, which need the OS service; with no trace
    // controller installed they are dropped.
    OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const auto length = static_cast<std::int32_t>(size);
    {
        SERI::CXMLENVParser parser;
        if (SERI::CXMLENVElement* top = parser.parse(text, length)) walk(*top);
    }
    {
        SERI::CXMLENVParser parser;
        parser.setStopElement("MetaParams");
        SERI::CStringBufferReader reader(text, length);
        if (SERI::CXMLENVElement* top = parser.parse(reader)) walk(*top);
    }
    return 0;
}
