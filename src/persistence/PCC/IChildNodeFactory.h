// The maker of the child folders of a catalogue folder. No factory of this system takes
// creations of its own (canCreate answers false); the devices make their folders through it.
#pragma once

#include <string>

#include "framework/MMU/CRcPtr.h"

namespace PARI {
class IParameterSet;
}

namespace PCC {

class CCatalogFolder;

class IChildNodeFactory {
public:
    virtual ~IChildNodeFactory();
    virtual bool canCreate() const = 0;
    // A new folder of that name with the properties, in no folder.
    virtual MMU::CRcPtr<CCatalogFolder> createChild(const std::string& name, const PARI::IParameterSet* properties) = 0;

    // The factory of folders that have none of their own.
    static IChildNodeFactory& standard();
};

}  // namespace PCC
