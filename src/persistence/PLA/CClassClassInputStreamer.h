// The binary object reader of the persistence manager. streamReferences loads, for each
// reference, the object with the referenced id of the class its alias names into the
// object the reference gives for reading, and hands it to the reference; it stops at the
// first object that cannot be loaded (state 2). A reference whose alias names no catalogue
// class, or that gives no object to read into, is left alone.
#pragma once

#include "serialisation/SERI/CByteStream2Obj.h"

namespace PLA {

class CStorageSession;

class CClassClassInputStreamer : public SERI::CByteStream2Obj {
public:
    // Nothing is owned.
    CClassClassInputStreamer(BTI::ITypedReader* reader, CReferenceList* references, CStorageSession& session);

    void streamReferences() override;

    // The same walk for any list (objects read from import files); false at the first
    // object that cannot be loaded.
    static bool loadReferences(CReferenceList& references, CStorageSession& session);

private:
    CStorageSession& m_session;
};

}  // namespace PLA
