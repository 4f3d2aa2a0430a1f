// The confirmation of one step of one subsystem manager: a reference-counted token that the
// runner hands to the step. The step is done when the last copy is released, on whatever thread
// that happens; fail reports instead that the step cannot be carried out. Copies travel only in
// CConfirmationTokenPtr, whose counting goes through the OS service's locked counters.
//
//     void CFooMGR::doInitialize(SYMI::CConfirmationTokenPtr token)
//     {
//         m_pending = token;   // keep a copy: the step stays open
//         ...                  // later, on any thread: m_pending = nullptr;  -> step done
//     }                        // or: token->fail();                          -> fatal error
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/MMU/CRcPtr.h"

namespace SYMI {

class IManagerCB;

class CConfirmationToken {
public:
    // The callback must not be null; it is not owned.
    explicit CConfirmationToken(IManagerCB* callback);
    // Reports the step done unless it failed; a failed check while copies are counted.
    ~CConfirmationToken();
    CConfirmationToken(const CConfirmationToken&) = delete;
    CConfirmationToken& operator=(const CConfirmationToken&) = delete;

    void addRef();
    // A failed check when nothing is counted; the last release deletes the token.
    void release();
    // Reports the fatal error at once; the step is then never reported done. A second call
    // reports nothing more.
    void fail();

    bool hasFailed() const { return m_failed.load(); }

private:
    std::atomic<bool> m_failed{false};
    std::uint16_t m_count = 0;
    IManagerCB* m_callback;
};

using CConfirmationTokenPtr = MMU::CRcPtr<CConfirmationToken>;

}  // namespace SYMI
