// The host's stand-in for the machine's audio output driver: it takes the play and stop
// requests (CMsgAODStartPlayingWaveFile, CMsgAODStopPlayingWaveFile) on the window thread and
// plays the numbered sounds on the host's sound output, each request traced (Info on
// "UUIWin32"). The sounds are tones listed in "UUIWin32\Sounds.txt", one line per number:
//
//     # number, then frequency:ms pairs played one after the other (frequency 0 is a pause)
//     1 1760:30
//     12 880:120 0:60 880:120
//
// A sound lasts at most kMaxSoundMs. A bad line is traced as an Error and left out. The output opens at the first request: SDL's
// audio when SDL_AUDIODRIVER names a driver or the display has a real window, the null output
// (sounds only counted) when the display runs offscreen. Files by name are not played here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "interfaces/AODI/AudioOutputMessages.h"
#include "platform/AudioOutput.h"

namespace UUIWin32 {

class CAudioOutputDriver : public AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileReceiver,
                           public AODI::CMsgAODStopPlayingWaveFile::CMsgAODStopPlayingWaveFileReceiver {
public:
    static constexpr const char* kSoundsFile = "UUIWin32\\Sounds.txt";
    static constexpr int kMaxSound = 255;
    static constexpr int kMaxFrequency = 20000;
    static constexpr int kMaxToneMs = 2000;
    static constexpr int kMaxSoundMs = 10000;
    static constexpr std::size_t kMaxTableBytes = 64 * 1024;

    // Reads the sound table; built on the thread that takes the requests.
    CAudioOutputDriver();
    ~CAudioOutputDriver() override;

    // The sounds of a table text; a bad line is traced and left out.
    static std::map<std::int32_t, host::Sound> parseSounds(const std::string& text);

    void receive(const AODI::CMsgAODStartPlayingWaveFile& message) override;
    void receive(const AODI::CMsgAODStopPlayingWaveFile& message) override;

    // The output, opened at the first request (null before).
    host::AudioOutput* getOutput() const { return m_output.get(); }
    const std::map<std::int32_t, host::Sound>& getSounds() const { return m_sounds; }
    // Uses this output from now on (tests).
    void setOutput(std::unique_ptr<host::AudioOutput> output) { m_output = std::move(output); }

private:
    host::AudioOutput& output();

    std::map<std::int32_t, host::Sound> m_sounds;
    std::unique_ptr<host::AudioOutput> m_output;
};

}  // namespace UUIWin32
