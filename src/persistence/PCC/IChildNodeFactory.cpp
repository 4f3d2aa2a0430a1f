/*
 * Supplies the shared standard factory, which makes plain folders and fills them with copies of
 * the given properties.
 */
#include "persistence/PCC/IChildNodeFactory.h"

#include "parameters/PARI/IParameterSet.h"
#include "persistence/PCC/CCatalogFolder.h"

namespace PCC {

namespace {

class CFolderFactory : public IChildNodeFactory {
public:
    bool canCreate() const override { return false; }
    MMU::CRcPtr<CCatalogFolder> createChild(const std::string& name, const PARI::IParameterSet* properties) override
    {
        MMU::CRcPtr<CCatalogFolder> folder(new CCatalogFolder(name));
        if (properties == nullptr) return folder;
        PARI::IParameterSet::CIterator it;
        properties->begin(it);
        while (properties->isValid(it)) {
            // getAt also moves the iterator on; the loop has no other step.
            const MMU::CRcPtrConst<PARI::CParameter> property = properties->getAt(it);
            // Cloned, so that the folder does not share a parameter with the caller's set.
            folder->setProperty(MMU::CRcPtr<PARI::CParameter>(property->clone()));
        }
        return folder;
    }
};

}  // namespace

IChildNodeFactory::~IChildNodeFactory() = default;

IChildNodeFactory& IChildNodeFactory::standard()
{
    // Built at the first call, which C++ guards against concurrent callers, and shared by all of
    // them.
    static CFolderFactory factory;
    return factory;
}

}  // namespace PCC
