// Creates a serialisable object from its type name: the reader's way to get an object of
// the class a stream names. A factory answers none for a type it does not create.
#pragma once

#include <string>

namespace SERI {

class IComplexType;

class IComplexTypeFactory {
public:
    virtual ~IComplexTypeFactory() = default;
    // A new object owned by the caller, or none.
    virtual IComplexType* create(const std::string& typeName) = 0;
};

}  // namespace SERI
