/*
 * Runs a fast move as a sequence driven by three kinds of message: a request registers its
 * deceleration window, that window's reports send the moves, and the drive's results let the
 * request and the window go. The held request, the run-up flag and the session numbers are shared
 * by the receivers, and a report or result that does not fit them is ignored.
 */
#include "machine/UMS/CMoveToWindowFastHandler.h"

namespace UMS {

namespace {
using RequestReceiver = UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastReceiver;
using ResultReceiver = UMSI::CMsgUMSResult::CMsgUMSResultReceiver;
using WindowReceiver = UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver;
}  // namespace

CMoveToWindowFastHandler::CMoveToWindowFastHandler()
    : RequestReceiver(NotSubscribed{}), ResultReceiver(NotSubscribed{})
{
}

CMoveToWindowFastHandler::~CMoveToWindowFastHandler()
{
    RequestReceiver::unsubscribe();
    ResultReceiver::unsubscribe();
}

void CMoveToWindowFastHandler::subscribe()
{
    RequestReceiver::subscribe();
}

void CMoveToWindowFastHandler::receive(const UMSI::CMsgUMSMoveToWindowFast& request)
{
    // The old window is unregistered by the name in the old request, so this must happen before
    // m_request is overwritten.
    if (m_request.get() != nullptr) {
        unregisterWindow(m_request->getDecelerationWindowName());
        m_request = nullptr;
        // Results of the replaced request's move may still be on their way.
        m_replacedSession = m_session;
    }
    m_request = MMU::CRcPtrConst<UMSI::CMsgUMSMoveToWindowFast>(&request);
    m_runUpStarted = false;
    registerWindow(request.getDecelerationWindowName(), 0);
}

void CMoveToWindowFastHandler::receive(const UMSI::CMsgUMSPositionWindowReached& report)
{
    if (m_request.get() == nullptr || report.getWindowName() != m_request->getDecelerationWindowName()) return;
    // The first report starts the run whether or not the shaft is in the window, and it does not
    // count as an entry.
    if (!m_runUpStarted) {
        ResultReceiver::subscribe();
        m_entriesToGo = static_cast<std::int32_t>(m_request->getRotations());
        m_runUpStarted = true;
        sendMove("", true, m_request->getSpeed());
        return;
    }
    if (!report.getInWindow()) return;
    // With Rotations 3 the first two entries lower the count to 1 and the third sends the final
    // move; 0 and 1 both send it at the first entry.
    if (m_entriesToGo > 1) {
        --m_entriesToGo;
        return;
    }
    m_entriesToGo = 0;
    sendMove(m_request->getWindowName(), m_request->getSoftStop(), m_request->getDecelerationSpeed());
}

void CMoveToWindowFastHandler::receive(const UMSI::CMsgUMSResult& result)
{
    if (!m_runUpStarted || m_request.get() == nullptr) return;
    const bool ours = result.getId() == m_session;
    // The replaced request's own move is not another client's.
    if (!ours && result.getId() == m_replacedSession) return;
    if ((ours && result.getState() == 0) || (!ours && (result.getState() == 0 || result.getState() == 1))) end();
}

void CMoveToWindowFastHandler::sendMove(const std::string& windowName, bool softStop, std::uint32_t speed)
{
    m_session = static_cast<std::int32_t>(
        UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender::send(windowName, softStop, m_request->getDirection(), 0u, speed));
}

void CMoveToWindowFastHandler::end()
{
    unregisterWindow(m_request->getDecelerationWindowName());
    m_request = nullptr;
    ResultReceiver::unsubscribe();
}

}  // namespace UMS
