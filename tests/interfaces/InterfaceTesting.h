// Helpers of the interface-package tests: the attributes a serialisable object declares (name,
// value type, mandatory or optional), and objects written as object XML and read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CSimpleAttribute.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/ISerContext.h"
#include "serialisation/SERI/IStreamer.h"

namespace interface_testing {

// One attribute: its name, its value type ('b' bool, 'h' 16-bit, 'l' signed 32-bit, 'u'
// unsigned 32-bit, 'f' float, 'd' double, 's' string, '?' other) and 'M' mandatory, 'O'
// optional with a default, 'N' neither.
struct Attribute {
    std::string name;
    char type;
    char kind;
    bool operator==(const Attribute&) const = default;
};

template <class T>
bool isOf(SERI::ISimpleAttribute& a)
{
    return dynamic_cast<SERI::CSimpleAttribute<T>*>(&a) != nullptr ||
           dynamic_cast<SERI::CSimpleOptionalAttribute<T>*>(&a) != nullptr;
}

template <class... T>
bool isOptional(SERI::ISimpleAttribute& a)
{
    return (... || (dynamic_cast<SERI::CSimpleOptionalAttribute<T>*>(&a) != nullptr));
}

class CAttributeList : public SERI::ISerContext {
public:
    void reserved() override {}
    void streamCollection(SERI::ICollectionAttribute& a) override { attributes.push_back({a.getName(), '?', 'N'}); }
    void streamComplexAttribute(SERI::CComplexAttribute& a) override { attributes.push_back({a.getName(), '?', 'N'}); }
    void streamSimpleAttribute(SERI::ISimpleAttribute& a) override
    {
        const char type = isOf<bool>(a)           ? 'b'
                          : isOf<std::int16_t>(a) ? 'h'
                          : isOf<std::int32_t>(a) ? 'l'
                          : isOf<std::uint32_t>(a) ? 'u'
                          : isOf<float>(a)        ? 'f'
                          : isOf<double>(a)       ? 'd'
                          : isOf<std::string>(a)  ? 's'
                                                  : '?';
        const bool optional = isOptional<bool, std::int16_t, std::int32_t, std::uint32_t, float, double, std::string>(a);
        attributes.push_back({a.getName(), type, a.isMandatory() ? 'M' : optional ? 'O' : 'N'});
    }
    std::vector<Attribute> attributes;
};

inline std::vector<Attribute> attributesOf(SERI::IComplexType& object)
{
    CAttributeList list;
    object.serialize(list);
    return list.attributes;
}

inline std::string objectXml(SERI::IComplexType& object)
{
    std::string text;
    SERI::CStringBufferWriter writer(text);
    SERI::CObj2XMLStreamer streamer(&writer);
    streamer.streamComplexType(object);
    writer.flush();
    return text;
}

// Whether the text read into the object.
inline bool readXml(const std::string& text, SERI::IComplexType& object)
{
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXML2ObjStreamer streamer(&reader);
    streamer.streamComplexType(object);
    return streamer.getState() == SERI::IStreamer::kStateGood;
}

// The names of the elements one level below the object's element, in order.
inline std::vector<std::string> elementNames(const std::string& xml)
{
    std::vector<std::string> names;
    std::size_t at = xml.find('>');
    while ((at = xml.find("\n  <", at)) != std::string::npos) {
        at += 4;
        if (xml[at] == '/') continue;
        const std::size_t end = xml.find_first_of("> ", at);
        names.push_back(xml.substr(at, end - at));
    }
    return names;
}

// The text without the element of that name.
inline std::string withoutElement(const std::string& xml, const std::string& name)
{
    const std::size_t start = xml.find("<" + name + ">");
    const std::string close = "</" + name + ">";
    const std::size_t end = xml.find(close, start);
    if (start == std::string::npos || end == std::string::npos) return xml;
    return xml.substr(0, start) + xml.substr(end + close.size());
}

}  // namespace interface_testing
