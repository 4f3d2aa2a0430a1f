/*
 * Answers the PC's question about the run mode and takes in its acknowledgement of a notification.
 * Both commands read their items in the constructor; the mode is looked up only in execute, which
 * puts the content into m_reply, while the acknowledgement's flag waits in m_result for getResult.
 */
#include "machine/ADX/MachineStateCommands.h"

#include "machine/ADX/CService.h"
#include "machine/ADX/Notifications.h"
#include "machine/ADX/TraceChannel.h"

namespace ADX {

CCmdGetMachineMode::CCmdGetMachineMode(const CReaderPtr& reader, std::uint32_t bodyLength) : CCmdBase(reader)
{
    readItems(bodyLength, [](const std::string& tag, std::uint32_t) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Unknown tag in GetMachineMode message: ", tag);
        return EItem::Unknown;
    });
}

bool CCmdGetMachineMode::execute()
{
    CService* service = getService();
    // Without a service the reply still goes out, with the initial run mode, sub mode 0 and the
    // running flag false. The last false selects "MachineMode" and not "MachineModeChange".
    const CMachineMode mode(service != nullptr ? service->getRunMode() : CService::kInitialRunMode,
                            service != nullptr ? service->getSubMode() : 0,
                            service != nullptr && service->isEbyRunningAllowed(), false);
    mode.writeContent(m_reply);
    finish(ErrorCode::kNone);
    return true;
}

CCmdHostAcknowledge::CCmdHostAcknowledge(const CReaderPtr& reader, std::uint32_t bodyLength) : CCmdBase(reader)
{
    readItems(bodyLength, [this](const std::string& tag, std::uint32_t length) {
        if (tag != "Result") {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Invalid ID-tag in HostAcknowledge message: ", tag);
            return EItem::Unknown;
        }
        const std::string value = readValueText(length);
        // Any other text leaves m_result as it was, so a single bad "Result" stays false and reads
        // as a NAK.
        if (value == "true" || value == "false") {
            m_result = value == "true";
        } else {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In,
                      "Invalid flag in Result-tag in HostAcknowledge message: ", value);
        }
        return EItem::Taken;
    });
}

}  // namespace ADX
