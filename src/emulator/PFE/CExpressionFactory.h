// Makes the objects of the expression namespace file by type name: the 44 expression types and
// the attribute. A name is matched exactly (whole, case-sensitive); any other name gives none.
// One instance for the process, made at first use. The table of types is the file's
// vocabulary; each row names the type and how to make it.
#pragma once

#include <span>
#include <string>

#include "serialisation/SERI/IComplexTypeFactory.h"

namespace PFE {

class CExpressionFactory : public SERI::IComplexTypeFactory {
public:
    struct CType {
        const char* name;
        SERI::IComplexType* (*make)();
    };

    static CExpressionFactory& getInstance();

    // A new object owned by the caller, or none for a name outside the table.
    SERI::IComplexType* create(const std::string& typeName) override;
    // The table, in its order.
    static std::span<const CType> types();
};

}  // namespace PFE
