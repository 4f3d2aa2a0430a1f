// The context of one object level while CXML2ObjStreamer reads object XML: it remembers
// the name of the element whose end tag closes the level and hands every attribute the
// object declares to the streamer.
#pragma once

#include <string>

#include "serialisation/SERI/ISerContext.h"

namespace SERI {

class CXML2ObjStreamer;

class CXmlReaderContext : public ISerContext {
public:
    // Binding no streamer is a failed check.
    CXmlReaderContext(const std::string& elementName, CXML2ObjStreamer* streamer);

    void reserved() override;
    void streamCollection(ICollectionAttribute& collection) override;
    void streamComplexAttribute(CComplexAttribute& attribute) override;
    void streamSimpleAttribute(ISimpleAttribute& attribute) override;

    const std::string& getElementName() const { return m_elementName; }
    void setElementName(const std::string& name) { m_elementName = name; }

private:
    std::string m_elementName;
    CXML2ObjStreamer* m_streamer;
};

}  // namespace SERI
