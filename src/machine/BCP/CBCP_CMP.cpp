/*
 * Answers the accessory's identification request with a package that carries the machine's
 * identification, takes an identification answer silently and traces other types as errors.
 */
#include "machine/BCP/CBCP_CMP.h"

#include <cstdio>
#include <cstring>

#include "machine/BCP/Packages.h"
#include "machine/BCP/TraceChannel.h"

namespace BCP {

void CBCP_CMP::handle(const PackagePtr& package)
{
    if (package.isNull() || !package->isValid() || payloadLength(*package.get()) < 1) return;
    const std::uint8_t field = package->getPayloadByte(0);
    char text[8];
    std::snprintf(text, sizeof text, "0x%x", field);
    traceLine(TCSI::Level::Info, "CMP Protocol field: ", text);
    // Fields 0x00 to 0x07 give type 0, the request; 0x08 gives type 1.
    const std::int32_t type = field >> 3;
    if (type == 0) {
        sendIdentification(*package.get());
    } else if (type != 1) {
        traceLine(TCSI::Level::Error, "CMP Protocol: unknown type: ", type);
    }
}

// The destination is one byte, the source's low 8 bits, behind a zero.
void CBCP_CMP::sendIdentification(const BCPI::CBCPPackage& request)
{
    // The length byte 0x09 counts 0x08, seven letters and the closing zero, 1 + 7 + 1; an
    // identification of another length needs another value here.
    Bytes bytes = {BCPI::CBCPPackage::kStartByte, 0x20, 0x00, 0x09, 0x00, 0x00, 0x00,
                   static_cast<std::uint8_t>(request.getValue45() & 0xFF), 0x08};
    bytes.insert(bytes.end(), identification, identification + std::strlen(identification));
    bytes.push_back(0x00);
    sendPackage(new BCPI::CBCPPackage(std::move(bytes)));
}

}  // namespace BCP
