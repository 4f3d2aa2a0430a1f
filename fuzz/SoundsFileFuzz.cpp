// libFuzzer target of the display's sound table "UUIWin32\Sounds.txt": any file, read from the
// data root as the audio output driver reads it, gives sounds of the numbers 1 to 255 only,
// each with samples and no longer than a sound may last.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "persistence/FSAI/FileBytes.h"
#include "platform/AudioOutput.h"
#include "ui/UUIWin32/CAudioOutputDriver.h"

using UUIWin32::CAudioOutputDriver;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::writeFile("UUIWin32/Sounds.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    std::string text;
    if (!FSAI::readFileBytes(CAudioOutputDriver::kSoundsFile, text, CAudioOutputDriver::kMaxTableBytes)) return 0;
    constexpr std::size_t kLongest = std::size_t(host::kSampleRate) * CAudioOutputDriver::kMaxSoundMs / 1000;
    for (const auto& [number, sound] : CAudioOutputDriver::parseSounds(text)) {
        fuzzing::check(number >= 1 && number <= CAudioOutputDriver::kMaxSound);
        fuzzing::check(!sound.samples.empty() && sound.samples.size() <= kLongest);
    }
    return 0;
}
