// Hoop drawings through a view mapping: the hoop model draws through a view transform, and
// this one hands every point to the mapping (which must outlive the transform).
#pragma once

#include "ui/UICEby/CUICEbyViewMapping.h"
#include "ui/UICEby/CUICEbyViewTransform.h"

namespace UICEby {

inline CUICEbyViewTransform viewThroughMapping(const CUICEbyViewMapping& mapping)
{
    CUICEbyViewTransform view;
    view.setMapping([](void* context, std::int32_t& x, std::int32_t& y) { static_cast<const CUICEbyViewMapping*>(context)->toScreen(x, y); },
                    const_cast<CUICEbyViewMapping*>(&mapping));
    return view;
}

}  // namespace UICEby
