/*
 * Lets a snapshot describe a state machine that runs on another thread. Construction and
 * destruction enter and remove the object in the admin's reactive list, startBehavior records who
 * runs it, and write puts out three items or nothing. The release store of the started flag
 * publishes the thread id and class name, which write reads only after its acquire load has seen
 * the flag.
 */
#include "framework/TCSI/CObservableReactive.h"

#include <typeinfo>

#include "framework/OXF/OMState.h"
#include "framework/OXF/OMThread.h"
#include "framework/TCSI/CObservablesAdmin.h"
#include "framework/TCSI/TypeName.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace TCSI {

CObservableReactive::CObservableReactive()
{
    CObservablesAdmin::instance().addReactive(this);
}

CObservableReactive::~CObservableReactive()
{
    CObservablesAdmin::instance().removeReactive(this);
}

bool CObservableReactive::startBehavior()
{
    if (!m_started.load(std::memory_order_relaxed)) {
        OXF::OMThread* thread = getThread();
        m_threadId = thread ? thread->getOSThreadId() : 0;
        // While a constructor runs, typeid yields the class of that constructor, so a start from a
        // base class constructor would record the base's name.
        if (m_typeName.empty()) m_typeName = getTypeName(typeid(*this));
        m_started.store(true, std::memory_order_release);
    }
    return OMReactive::startBehavior();
}

void CObservableReactive::write(BTI::ITypedWriter& writer)
{
    OXF::OMComponentState* root = getRootState();
    if (root == nullptr) return;
    if (!m_started.load(std::memory_order_acquire)) {
        writer.writeULong(0);
        writer.writeCString("???");
        writer.writeCString("not started");
        return;
    }
    writer.writeULong(m_threadId);
    writer.writeCString(m_typeName.c_str());
    const OXF::OMState* active = root->getSubState();
    writer.writeCString(active ? getTypeName(typeid(*active)).c_str() : "not started");
}

}  // namespace TCSI
