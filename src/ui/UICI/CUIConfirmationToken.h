// The counted confirmation of an asynchronous UI request, shared by the UI things that work on
// it: made from a system step's token (which it then holds), or as the child of another UI
// token (which it holds as its parent). When the last holder lets it go, the callback hears
// onUIConfirmDone (unless the token failed), then the system token and the parent are
// released, so a parent completes only after all its children, and the system step once the
// whole UI side is done. fail tells the callback onUIConfirmFailed and fails the system token;
// a child's failure does not fail its parent. Call fail before the last release.
//
// Holders may release on any thread: the count goes through the OS layer's locked counters.
// Tokens travel in CUIConfirmationTokenPtr.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "system/SYMI/CConfirmationToken.h"

namespace UICI {

class IUIConfirmationCB;
class CUIConfirmationToken;

using CUIConfirmationTokenPtr = MMU::CRcPtr<CUIConfirmationToken>;

class CUIConfirmationToken {
public:
    // The callback is not owned; it may be null.
    CUIConfirmationToken(SYMI::CConfirmationTokenPtr systemToken, IUIConfirmationCB* callback);
    explicit CUIConfirmationToken(IUIConfirmationCB* callback);
    CUIConfirmationToken(CUIConfirmationTokenPtr parent, IUIConfirmationCB* callback);
    // A failed check while holders are counted.
    ~CUIConfirmationToken();
    CUIConfirmationToken(const CUIConfirmationToken&) = delete;
    CUIConfirmationToken& operator=(const CUIConfirmationToken&) = delete;

    void addRef();
    // A failed check when nobody holds it; the last release deletes it.
    void release();
    void fail();

    bool hasFailed() const { return m_failed.load(); }

private:
    std::atomic<bool> m_failed{false};
    CUIConfirmationTokenPtr m_parent;
    SYMI::CConfirmationTokenPtr m_systemToken;
    std::uint16_t m_count = 0;
    IUIConfirmationCB* m_callback;
};

}  // namespace UICI
