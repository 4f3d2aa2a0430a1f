// The host's sound output: plays short sounds of 16-bit mono samples at kSampleRate. Two
// outputs exist: the null output, which only counts what it was given (for runs without sound,
// headless runs and tests), and SDL's audio output on the driver SDL picks or SDL_AUDIODRIVER
// names ("dummy" consumes the samples without a device). A new sound replaces the one playing.
//
//     host::Sound beep = host::makeTone({{880, 80}});
//     std::unique_ptr<host::AudioOutput> out = host::openAudioOutput(true);   // SDL, else null
//     out->play(beep, 1);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

inline constexpr int kSampleRate = 22050;

struct Sound {
    std::vector<std::int16_t> samples;
};

// Tones one after the other, each (frequency in Hz, length in ms); frequency 0 is a pause.
// Each tone fades in and out over 5 ms, so that it does not click.
Sound makeTone(const std::vector<std::pair<int, int>>& tones);

class AudioOutput {
public:
    virtual ~AudioOutput();
    // "null" or the SDL audio driver's name.
    virtual std::string getName() const = 0;
    // Stops what plays and plays the sound repeat times (at least once).
    virtual void play(const Sound& sound, std::uint32_t repeat) = 0;
    virtual void stop() = 0;
    // Sounds handed to play so far.
    std::uint32_t getPlayCount() const { return m_played; }

protected:
    std::uint32_t m_played = 0;
};

class NullAudioOutput : public AudioOutput {
public:
    std::string getName() const override { return "null"; }
    void play(const Sound&, std::uint32_t) override { ++m_played; }
    void stop() override {}
};

// SDL's output when real is set and a device opens, otherwise the null output; why the SDL
// output could not open goes to error.
std::unique_ptr<AudioOutput> openAudioOutput(bool real, std::string* error = nullptr);

}  // namespace host
