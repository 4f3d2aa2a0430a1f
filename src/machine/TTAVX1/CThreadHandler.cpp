/*
 * Loads the parameter set stored for a thread and sends out its parameters. Both
 * loadCurrentThread, which takes the name from the last announcement, and receive, which takes it
 * from a change request, end in loadThread. Only the request path announces the name afterwards,
 * since in the other case it is already the announced one. A missing name or set leaves a warning
 * and sends nothing.
 */
#include "machine/TTAVX1/CThreadHandler.h"

#include "machine/TTAVX1/TraceChannel.h"
#include "parameters/PARI/CParamSetPacker.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CRwParamSet.h"
#include "persistence/PLAI/IPersistenceMGR.h"

namespace TTAVX1 {

namespace {

// The effective text of a record; empty when it holds no text.
const std::string* textOf(const PARI::CParameter* parameter)
{
    // The result points into the record, so it is valid only while the caller keeps that record
    // alive.
    if (parameter == nullptr) return nullptr;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isString() ? &value->getString() : nullptr;
}

}  // namespace

CThreadHandler::CThreadHandler()
{
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kCurrentThread, true);
}

CThreadHandler::~CThreadHandler() = default;

bool CThreadHandler::loadThread(const std::string& name)
{
    // The earlier set is replaced before the load is tried, so every call, even a failing one,
    // invalidates pointers obtained from getThreadSet.
    m_packer = std::make_unique<PARI::CParamSetPacker>(kPrefix + name);
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    const bool loaded = persistence != nullptr && persistence->loadObject(*m_packer);
    if (loaded) {
        sendSet(m_packer->getParamSet());
    } else {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "No parameter set ", kPrefix, name,
                  " is stored: the thread is not loaded");
    }
    return loaded;
}

void CThreadHandler::loadCurrentThread(SYMI::CConfirmationTokenPtr)
{
    // Held until the end of the method because the name points into it.
    const MMU::CRcPtrConst<PARI::CParameter> current = PARI::CMsgPARParameterChanged::getLastParameter(kCurrentThread);
    const std::string* name = textOf(current.get());
    if (name == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "QEL_TTA_CURRENT_THREAD was not announced: no thread is loaded");
        return;
    }
    loadThread(*name);
}

void CThreadHandler::receive(const PARI::CMsgPARChangeParameter& request)
{
    const std::string* name = textOf(request.getParameter().get());
    if (name == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "QEL_TTA_CURRENT_THREAD refused: the request names no thread");
        return;
    }
    const std::string thread = *name;
    // Without a stored set the new name is not announced, so listeners do not switch to a thread
    // whose parameters were never sent.
    if (!loadThread(thread)) return;
    CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kCurrentThread, new PARI::CVariant(thread))));
}

MMU::CRcPtr<PARI::CParameter> CThreadHandler::filterChangeRequest(const MMU::CRcPtr<PARI::CParameter>& request)
{
    // A null result withholds the request from the set, as receive serves it; other requests pass
    // unchanged.
    if (PARI::CParameter::getIdOf(request) == kCurrentThread) return MMU::CRcPtr<PARI::CParameter>();
    return request;
}

}  // namespace TTAVX1
