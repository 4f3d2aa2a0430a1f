/*
 * Answers play and stop requests with tones made in advance. The constructor reads the sound table
 * once and parseSounds fills m_sounds; a play request looks its number up there and hands the
 * finished sound to the output. m_output stays null until the first play request opens it through
 * output(). Neither member is locked, so construction, requests and setOutput belong on one
 * thread.
 */
#include "ui/UUIWin32/CAudioOutputDriver.h"

#include <SDL.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "persistence/FSAI/FileBytes.h"
#include "ui/UUIWin32/TraceChannel.h"

namespace UUIWin32 {

namespace {

// Succeeds only when the number takes up the whole text: "12x", an empty text and a value too
// large for int all fail. A minus sign is accepted, so callers check the range themselves.
bool readNumber(std::string_view text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// One line's tones, each "frequency:ms"; false for anything else, values out of range or a
// sound that lasts too long.
bool readTones(std::istringstream& words, std::vector<std::pair<int, int>>& tones)
{
    std::string word;
    int total = 0;
    while (words >> word) {
        const std::size_t colon = word.find(':');
        int frequency = 0;
        int ms = 0;
        if (colon == std::string::npos || !readNumber(std::string_view(word).substr(0, colon), frequency) ||
            !readNumber(std::string_view(word).substr(colon + 1), ms)) {
            return false;
        }
        if (frequency < 0 || frequency > CAudioOutputDriver::kMaxFrequency || ms <= 0 || ms > CAudioOutputDriver::kMaxToneMs) {
            return false;
        }
        // Each tone was limited to kMaxToneMs before it is added, so the sum cannot overflow. Five
        // tones of 2000 ms reach exactly 10000 and pass; a sixth makes the line fail.
        total += ms;
        if (total > CAudioOutputDriver::kMaxSoundMs) return false;
        tones.emplace_back(frequency, ms);
    }
    return !tones.empty();
}

// Real sound when SDL_AUDIODRIVER asks for a driver or the display has a real window.
bool wantsRealOutput()
{
    // The variable is asked first, so it brings real sound even to an offscreen display; set but
    // empty, it counts as not set.
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    if (asked != nullptr && *asked != '\0') return true;
    const char* video = SDL_GetCurrentVideoDriver();
    return video != nullptr && std::strcmp(video, "offscreen") != 0 && std::strcmp(video, "dummy") != 0;
}

}  // namespace

CAudioOutputDriver::CAudioOutputDriver()
{
    std::string text;
    if (!FSAI::readFileBytes(kSoundsFile, text, kMaxTableBytes)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CAudioOutputDriver: no sound table ",
                  kSoundsFile, ", every sound is silent");
        return;
    }
    m_sounds = parseSounds(text);
    if (m_sounds.empty()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CAudioOutputDriver: the sound table ",
                  kSoundsFile, text.empty() ? " is empty" : " holds no sound", ", every sound is silent");
    }
}

CAudioOutputDriver::~CAudioOutputDriver() = default;

std::map<std::int32_t, host::Sound> CAudioOutputDriver::parseSounds(const std::string& text)
{
    std::map<std::int32_t, host::Sound> sounds;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        std::string numberText;
        words >> numberText;
        int number = 0;
        std::vector<std::pair<int, int>> tones;
        // The order matters: readTones consumes the words left after the number, and runs only
        // once the number is known to lie in 1 to kMaxSound.
        if (!readNumber(numberText, number) || number < 1 || number > kMaxSound || !readTones(words, tones)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CAudioOutputDriver: ", kSoundsFile,
                      " line ", lineNumber, " is no sound, left out: ", line);
            continue;
        }
        // When a number is listed twice, the later line replaces the earlier one.
        sounds[number] = host::makeTone(tones);
    }
    return sounds;
}

host::AudioOutput& CAudioOutputDriver::output()
{
    if (m_output == nullptr) {
        std::string error;
        const bool real = wantsRealOutput();
        m_output = host::openAudioOutput(real, &error);
        // A failed opening is recognised by the null output's name; the warning is kept for the
        // case where real sound was wanted.
        if (real && m_output->getName() == "null") {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                      "CAudioOutputDriver: no sound device (", error, "), sounds are not heard");
        }
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CAudioOutputDriver: sound output ",
                  m_output->getName());
    }
    return *m_output;
}

void CAudioOutputDriver::receive(const AODI::CMsgAODStartPlayingWaveFile& message)
{
    // Fetched before the request is examined, so even a request for a file or an unknown number
    // opens the output.
    host::AudioOutput& out = output();
    if (!message.getFileName().empty()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CAudioOutputDriver: file ",
                  message.getFileName(), " is not played here");
        return;
    }
    const auto sound = m_sounds.find(message.getSoundEnum());
    if (sound == m_sounds.end()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CAudioOutputDriver: no sound ",
                  message.getSoundEnum());
        return;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CAudioOutputDriver: sound ",
              message.getSoundEnum(), " x", static_cast<std::int32_t>(message.getRepeat()), " on ", out.getName());
    out.play(sound->second, message.getRepeat());
}

void CAudioOutputDriver::receive(const AODI::CMsgAODStopPlayingWaveFile&)
{
    // Uses m_output directly, because output() would open a device just to stop it.
    if (m_output != nullptr) m_output->stop();
}

}  // namespace UUIWin32
