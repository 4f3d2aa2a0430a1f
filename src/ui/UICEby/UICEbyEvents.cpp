/*
 * Sends the design-changed event, at most one alive at a time.
 */
#include "ui/UICEby/UICEbyEvents.h"

#include "framework/OXF/IOxfReactive.h"
#include "framework/TCSI/Assertion.h"

namespace UICEby {

QEL_DEFINE_POOL(evUICEbyDesignChanged, 8);

bool evUICEbyDesignChanged::post(OXF::IOxfReactive& destination)
{
    bool expected = false;
    // Tests and claims the flag in one step, so of two threads posting together just one goes on.
    if (!s_pending.compare_exchange_strong(expected, true)) return false;
    auto* event = new evUICEbyDesignChanged();
    s_pending.store(true);
    const bool sent = destination.send(event);
    QEL_ASSERT(sent);
    return true;
}

}  // namespace UICEby
