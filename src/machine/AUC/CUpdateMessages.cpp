/*
 * Builds the update's message boxes and puts them on the bus. Boxes that want an answer go through
 * ask, which hands m_boxId to the box; plain notices go through tell, which leaves that id alone.
 * Both end in sendBox, which takes over the box.
 */
#include "machine/AUC/CUpdateMessages.h"

#include <string>

#include "machine/AUC/TraceChannel.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"

namespace AUC {

namespace {

void sendBox(MSBI::CMsgUIMessageBox* box)
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    MSBI::IMsgBus* bus = manager != nullptr ? manager->getMsgBus() : nullptr;
    // Traced before sending, because the box belongs to the bus once it is sent.
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "message box ", box->getId(), " (type ",
              box->getType(), "): ", box->getCaption(), box->getText());
    if (bus == nullptr) {
        // Without a bus nobody takes the box, so it is deleted here and the message appears only
        // in the trace.
        delete box;
        return;
    }
    bus->send(box);
}

}  // namespace

void CUpdateMessages::ask(std::int32_t boxType, const char* textId)
{
    sendBox(new MSBI::CMsgUIMessageBox(boxType, std::string(), textId, m_boxId));
}

void CUpdateMessages::tell(const char* textId)
{
    // A local id stands in for m_boxId, so a notice does not displace the question still awaiting
    // its answer.
    std::int32_t id = 0;
    sendBox(new MSBI::CMsgUIMessageBox(0, std::string(), textId, id));
}

void CUpdateMessages::showInvalidFiles(std::int32_t boxType)
{
    ask(boxType, "QEL_UPD_INVALID_FILES");
}

void CUpdateMessages::showInsufficientMemory(std::int32_t boxType)
{
    ask(boxType, "QEL_UPD_INSUFFICIENT_MEMORY");
}

void CUpdateMessages::showNoMemoryStick(std::int32_t boxType)
{
    ask(boxType, "QEL_UPD_NO_MEMORYSTICK");
}

void CUpdateMessages::showSoftwareUpdateFailed()
{
    tell("QEL_UPD_SWUPDATE_FAILED");
}

void CUpdateMessages::showUpdateSucceeded()
{
    tell("QEL_UPD_UPDATE_SUCCEEDED");
}

void CUpdateMessages::showRestoreFailed()
{
    tell("QEL_UPD_RESTORE_FAILED");
}

void CUpdateMessages::showResetFailed()
{
    sendBox(new MSBI::CMsgUIMessageBox("IWatchDog::resetMachine() failed. Please turn Machine Off and On manually!", ""));
}

}  // namespace AUC
