/*
 * Stores the objects that a written object refers to, through the session, and puts their ids into
 * the references. Nothing happens unless the flags ask for stored references. The mark m_resolved
 * lets a repeated call go on where the last one ended.
 */
#include "persistence/PLA/CClassClassOutputStreamer.h"

#include "persistence/PLA/CStorageSession.h"
#include "persistence/PLA/IClassClass.h"
#include "persistence/PLA/TraceChannel.h"
#include "serialisation/SERI/IReference.h"

namespace PLA {

CClassClassOutputStreamer::CClassClassOutputStreamer(BTI::ITypedWriter* writer, CReferenceList* references,
                                                     CStorageSession& session, std::uint32_t flags)
    : CObj2ByteStream(writer, references), m_session(session), m_flags(flags)
{
}

void CClassClassOutputStreamer::streamReferences()
{
    CReferenceList* references = getReferences();
    if (references == nullptr || (m_flags & IClassClass::kStoreReferences) == 0) return;
    // By index: storing an object may not add to this list, but the walk must not care.
    for (std::size_t i = m_resolved; i < references->size() && isGood(); m_resolved = ++i) {
        // The mark passes a reference only when its turn ends, skipped ones included; on a failure
        // it still points at the reference that failed.
        SERI::IReference* reference = (*references)[i];
        const IClassClass* record = m_session.findClass(reference->getAlias());
        SERI::IComplexType* object = reference->getObject();
        if (record == nullptr || object == nullptr) continue;
        // Only this one flag is passed on, so the referenced object stores its own references in
        // turn.
        if (!m_session.store(*object, *record, m_flags & IClassClass::kStoreReferences)) {
            // Sets the same error state as below, but without an Error trace.
            if (m_session.needsNewIds()) {
                setState(kStateReadWriteError);
                return;
            }
            QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "CClassClassOutputStreamer: referenced object not stored: ", reference->getAlias());
            setState(kStateReadWriteError);
            return;
        }
        // Read after the store, so that an id changed by storing is the one that the reference
        // gets.
        reference->setReferencedId(object->getObjectId());
    }
}

}  // namespace PLA
