// Protocol 0 of the accessory link, CMP: the accessory asks the machine who it is (type 0 in
// bits 7 to 3 of payload byte 0) and gets the identification answer, the extended package
// AA 20 00 09 00 00 00 <source> 08 "HALVORN" 00; an identification answer (type 1) is taken
// without a reply, any other type is an Error. A package without payload is not one.
#pragma once

#include "machine/BCP/CBCPHandler.h"

namespace BCP {

class CBCP_CMP : public CBCPHandler {
public:
    // Seven capital letters: the machine's maker.
    static constexpr const char* identification = "HALVORN";

    void handle(const PackagePtr& package) override;

private:
    void sendIdentification(const BCPI::CBCPPackage& request);
};

}  // namespace BCP
