/*
 * Resolves the references collected while an object is read, by loading each referenced object
 * through the session. The member call keeps a mark of how far it has come and passes it to the
 * static walk, which other callers can use on a list of their own. A failed walk becomes the
 * streamer's error state.
 */
#include "persistence/PLA/CClassClassInputStreamer.h"

#include "persistence/PLA/CStorageSession.h"
#include "persistence/PLA/IClassClass.h"
#include "persistence/PLA/TraceChannel.h"
#include "serialisation/SERI/IReference.h"

namespace PLA {

CClassClassInputStreamer::CClassClassInputStreamer(BTI::ITypedReader* reader, CReferenceList* references,
                                                   CStorageSession& session)
    : CByteStream2Obj(reader, references), m_session(session)
{
}

void CClassClassInputStreamer::streamReferences()
{
    CReferenceList* references = getReferences();
    if (references == nullptr || !isGood()) return;
    const std::size_t first = m_resolved;
    // The mark moves before the loading starts, so a call made meanwhile or after a failure does
    // not take up the same references again.
    m_resolved = references->size();
    if (!loadReferences(*references, m_session, first)) setState(kStateReadWriteError);
}

bool CClassClassInputStreamer::loadReferences(CReferenceList& references, CStorageSession& session, std::size_t first)
{
    for (std::size_t i = first; i < references.size(); ++i) {
        SERI::IReference* reference = references[i];
        const IClassClass* record = session.findClass(reference->getAlias());
        if (record == nullptr) continue;
        SERI::IComplexType* target = reference->getObjectForReading();
        if (target == nullptr) continue;
        if (!session.load(*target, *record, reference->getReferencedId())) {
            QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "CClassClassInputStreamer: referenced object not loaded: ", reference->getAlias(), " ",
                      reference->getReferencedId());
            return false;
        }
        // Handed over only once the load has succeeded.
        reference->setObject(target);
    }
    return true;
}

}  // namespace PLA
