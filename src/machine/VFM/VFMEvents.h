// The events of the key-code handler: its termination and the queued audio feedback of a key.
#pragma once

#include <cstdint>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace VFM {

struct VFMevTerminate : OXF::OMEventOf<1801> {
    QEL_DECLARE_POOL(VFMevTerminate);
};

struct VFMevAudioFeedback : OXF::OMEventOf<1802> {
    QEL_DECLARE_POOL(VFMevAudioFeedback);
    explicit VFMevAudioFeedback(std::uint8_t sound) : sound(sound) {}
    std::uint8_t sound;
};

}  // namespace VFM
