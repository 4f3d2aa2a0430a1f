// The context to which an object's `serialize` declares its attributes, one level of an
// object at a time. A context hands each attribute to its streamer; contexts of the XML
// dialects also tell the format and whether an element is present.
#pragma once

#include <string>

namespace SERI {

class CComplexAttribute;
class ICollectionAttribute;
class ISimpleAttribute;

class ISerContext {
public:
    virtual ~ISerContext();
    // Kept for every context as an empty operation.
    virtual void reserved() = 0;
    // 0 here; the XMLENV contexts answer 1 (reading below "root") or 2 (writing).
    virtual int getFormat();
    // Whether the current element has a child of that name; false here.
    virtual bool hasElement(const std::string& name);
    virtual void streamCollection(ICollectionAttribute& collection) = 0;
    virtual void streamComplexAttribute(CComplexAttribute& attribute) = 0;
    virtual void streamSimpleAttribute(ISimpleAttribute& attribute) = 0;
};

}  // namespace SERI
