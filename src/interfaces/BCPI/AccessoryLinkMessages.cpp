/*
 * Defines the pools of the two accessory-link messages and builds the trace text of a package from
 * its bytes.
 */
#include "interfaces/BCPI/AccessoryLinkMessages.h"

#include "serialisation/BTI/ITypedWriter.h"

namespace BCPI {

QEL_DEFINE_MESSAGE_POOL(CMsgBCPAppConnected, 16);
QEL_DEFINE_MESSAGE_POOL(CMsgBCPPackage, 16);

void CMsgBCPPackage::writeTraceText(BTI::ITypedWriter& writer)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    if (!m_package.isNull()) {
        for (const std::uint8_t byte : m_package->getBytes()) {
            // High nibble first, so the byte 0xAA becomes "AA ".
            text += digits[byte >> 4];
            text += digits[byte & 0x0F];
            text += ' ';
        }
    }
    // The null test must come first; an invalid package still shows its bytes before the note.
    if (m_package.isNull() || !m_package->isValid()) text += "invalid package";
    writer.writeString(text);
}

}  // namespace BCPI
