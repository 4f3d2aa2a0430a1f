/*
 * Synthesises short beeps as sample buffers and plays them by queueing them on an SDL device.
 * makeTone works on numbers alone and needs no device. openAudioOutput tries SDL when asked and
 * falls back to the null output, so its caller gets a usable object either way. The SDL object
 * takes over the open device and one reference on SDL's audio subsystem, and gives both back when
 * it is destroyed.
 */
#include "platform/AudioOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host {

namespace {

// 110 samples: 22050 * 5 / 1000, cut to a whole number.
constexpr int kFadeSamples = kSampleRate * 5 / 1000;
constexpr double kAmplitude = 0.3 * 32767.0;

class SdlAudioOutput : public AudioOutput {
public:
    // SDL opens a device paused; without this call queued samples would wait unheard.
    explicit SdlAudioOutput(SDL_AudioDeviceID device) : m_device(device) { SDL_PauseAudioDevice(m_device, 0); }
    ~SdlAudioOutput() override
    {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::string getName() const override
    {
        const char* driver = SDL_GetCurrentAudioDriver();
        return driver != nullptr ? driver : "SDL";
    }
    void play(const Sound& sound, std::uint32_t repeat) override
    {
        ++m_played;
        // Emptying the queue first is what makes a new sound replace the old one instead of
        // following it.
        SDL_ClearQueuedAudio(m_device);
        const auto bytes = static_cast<Uint32>(sound.samples.size() * sizeof(std::int16_t));
        // A repeat of 0 still queues the sound once. SDL copies the samples, so the sound may go
        // as soon as play returns.
        for (std::uint32_t i = 0; i < std::max<std::uint32_t>(repeat, 1); ++i) SDL_QueueAudio(m_device, sound.samples.data(), bytes);
    }
    void stop() override { SDL_ClearQueuedAudio(m_device); }

private:
    SDL_AudioDeviceID m_device;
};

// The sound library under SDL writes its own lines ("ALSA lib ...") to standard error on a
// machine without sound; the caller says it in one line of its own instead.
void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaErrors()
{
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // The static's initialiser runs once, even when several threads get here together.
    static const bool silenced = [] {
        void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr) return false;
        auto set = reinterpret_cast<SetHandler>(::dlsym(library, "snd_lib_error_set_handler"));
        if (set == nullptr) return false;
        set(&dropAlsaError);
        return true;  // the library stays loaded for SDL
    }();
    (void)silenced;
}

}  // namespace

AudioOutput::~AudioOutput() = default;

Sound makeTone(const std::vector<std::pair<int, int>>& tones)
{
    Sound sound;
    for (const auto& [frequency, ms] : tones) {
        const int count = kSampleRate * std::max(ms, 0) / 1000;
        for (int i = 0; i < count; ++i) {
            // The smaller of the two ramps wins, so the first and last samples are 0 and sample 55
            // of a long tone has half strength. A tone shorter than two ramps never reaches full
            // strength.
            const double fade = std::min({1.0, double(i) / kFadeSamples, double(count - 1 - i) / kFadeSamples});
            const double wave = frequency > 0 ? std::sin(2.0 * std::numbers::pi * frequency * i / kSampleRate) : 0.0;
            sound.samples.push_back(static_cast<std::int16_t>(std::lround(kAmplitude * fade * wave)));
        }
    }
    return sound;
}

std::unique_ptr<AudioOutput> openAudioOutput(bool real, std::string* error)
{
    if (real) {
        silenceAlsaErrors();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = kSampleRate;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 1024;
            // No callback is set, which is what allows SDL_QueueAudio. With no changes allowed,
            // SDL converts from this format if the hardware uses another.
            const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
            if (device != 0) return std::make_unique<SdlAudioOutput>(device);
            if (error != nullptr) *error = SDL_GetError();
            // Balances the successful init; the error text is read before this call can disturb
            // it.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else if (error != nullptr) {
            *error = SDL_GetError();
        }
    }
    return std::make_unique<NullAudioOutput>();
}

}  // namespace host
