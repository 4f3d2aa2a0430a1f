// What a catalogue node calls back from its accept: visitFolder for a folder, visitEntry for
// an entry, each with a counted pointer to the node. The const visitor is for walks that only
// read the tree.
#pragma once

#include "framework/MMU/CRcPtr.h"

namespace PCC {

class CCatalogEntry;
class CCatalogFolder;

class ICatalogVisitor {
public:
    virtual ~ICatalogVisitor();
    virtual void visitEntry(const MMU::CRcPtr<CCatalogEntry>& entry) = 0;
    virtual void visitFolder(const MMU::CRcPtr<CCatalogFolder>& folder) = 0;
};

class IConstCatalogVisitor {
public:
    virtual ~IConstCatalogVisitor();
    virtual void visitEntry(const MMU::CRcPtrConst<CCatalogEntry>& entry) = 0;
    virtual void visitFolder(const MMU::CRcPtrConst<CCatalogFolder>& folder) = 0;
};

}  // namespace PCC
