// A handler of one package from the accessory: the interpreter makes one per package by its
// protocol id, hands it the package once and deletes it. A handler sends its answers itself.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "interfaces/BCPI/AccessoryLinkMessages.h"

namespace BCP {

class CBCPHandler : public BCPI::CMsgBCPPackage::CMsgBCPPackageSender {
public:
    using PackagePtr = MMU::CRcPtr<BCPI::CBCPPackage>;

    ~CBCPHandler() override;
    // The package may be empty or not valid.
    virtual void handle(const PackagePtr& package) = 0;

protected:
    // Sends the new package (no reference yet) towards its destination.
    void sendPackage(BCPI::CBCPPackage* package) { BCPI::CMsgBCPPackage::CMsgBCPPackageSender::send(package); }
};

}  // namespace BCP
