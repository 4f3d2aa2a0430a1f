// The binary object writer of the persistence manager. Where the catalogue class being
// written stores references separately (IClassClass::kStoreReferences, possibly lent by
// the object that refers to it), streamReferences stores each referenced object as an
// object of the class its reference's alias names, and gives the reference the stored
// object's id. It stops at the first object that cannot be stored (state 2). A reference
// whose alias names no catalogue class, or that holds no object, is left alone. Each
// reference is stored once, also when the object resolves its references while it is
// written and the writer is asked again afterwards.
#pragma once

#include <cstdint>

#include "serialisation/SERI/CObj2ByteStream.h"

namespace PLA {

class CStorageSession;

class CClassClassOutputStreamer : public SERI::CObj2ByteStream {
public:
    // flags: those of the class being written, with the lent ones; nothing is owned.
    CClassClassOutputStreamer(BTI::ITypedWriter* writer, CReferenceList* references, CStorageSession& session,
                              std::uint32_t flags);

    void streamReferences() override;

private:
    CStorageSession& m_session;
    std::uint32_t m_flags;
    // The references before this one are stored.
    std::size_t m_resolved = 0;
};

}  // namespace PLA
