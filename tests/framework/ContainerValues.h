// Test helper: the values a container of int pointers yields, in iteration order.
#pragma once

#include <vector>

#include "framework/OXF/OMAbstractContainer.h"

inline std::vector<int> valuesOf(const OXF::OMAbstractContainer<int*>& container)
{
    std::vector<int> values;
    for (OXF::ContainerIterator<int*> it(container); *it; ++it) values.push_back(**it);
    return values;
}
