// The binary object reader of the persistence manager. streamReferences loads, for each
// reference, the object with the referenced id of the class its alias names into the
// object the reference gives for reading, and hands it to the reference; it stops at the
// first object that cannot be loaded (state 2). A reference whose alias names no catalogue
// class, or that gives no object to read into, is left alone. Each reference is resolved
// once: an object may resolve its references while it is read (a parameter packer does), and
// the later call then leaves them as they are.
#pragma once

#include <cstddef>

#include "serialisation/SERI/CByteStream2Obj.h"

namespace PLA {

class CStorageSession;

class CClassClassInputStreamer : public SERI::CByteStream2Obj {
public:
    // Nothing is owned.
    CClassClassInputStreamer(BTI::ITypedReader* reader, CReferenceList* references, CStorageSession& session);

    void streamReferences() override;

    // The same walk for any list (objects read from import files), from the reference at
    // first on; false at the first object that cannot be loaded.
    static bool loadReferences(CReferenceList& references, CStorageSession& session, std::size_t first = 0);

private:
    CStorageSession& m_session;
    // The references before this one are resolved.
    std::size_t m_resolved = 0;
};

}  // namespace PLA
