// Between the UI, the thread-tension regulation and the audio output device (outside the
// program): play a wave file or a numbered sound, stop, and the device's playing state.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace AODI {

// Plays FileName, or the sound SoundEnum when FileName is empty, Repeat times.
class CMsgAODStartPlayingWaveFile : public MSGI::TMessage<CMsgAODStartPlayingWaveFile> {
    QEL_MESSAGE_CLASS(CMsgAODStartPlayingWaveFile);
    using CMsgAODStartPlayingWaveFileReceiver = MSGI::TMsgReceiver<CMsgAODStartPlayingWaveFile>;

    class CMsgAODStartPlayingWaveFileSender : public MSGI::TMsgSender<CMsgAODStartPlayingWaveFile> {
    public:
        // The file, with SoundEnum 0.
        std::uint32_t send(const std::string& fileName, std::uint32_t repeat)
        {
            return TMsgSender::send(fileName, std::int32_t(0), repeat);
        }
        // The numbered sound, with an empty FileName.
        std::uint32_t sendSound(std::int32_t sound, std::uint32_t repeat)
        {
            return TMsgSender::send(std::string(), sound, repeat);
        }
    };

    CMsgAODStartPlayingWaveFile() = default;
    CMsgAODStartPlayingWaveFile(std::string fileName, std::int32_t soundEnum, std::uint32_t repeat)
        : m_fileName(std::move(fileName)), m_soundEnum(soundEnum), m_repeat(repeat)
    {
    }
    const std::string& getFileName() const { return m_fileName; }
    std::int32_t getSoundEnum() const { return m_soundEnum; }
    std::uint32_t getRepeat() const { return m_repeat; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::string m_fileName;
    std::int32_t m_soundEnum = 0;
    std::uint32_t m_repeat = 0;
};

class CMsgAODStopPlayingWaveFile : public MSGI::TMessage<CMsgAODStopPlayingWaveFile> {
    QEL_MESSAGE(CMsgAODStopPlayingWaveFile);
};

class CMsgAODPlayingWaveFileStateChanged : public MSGI::TMessage<CMsgAODPlayingWaveFileStateChanged> {
    QEL_MESSAGE(CMsgAODPlayingWaveFileStateChanged);

    CMsgAODPlayingWaveFileStateChanged() = default;
    CMsgAODPlayingWaveFileStateChanged(bool playing, std::string fileName, std::uint32_t secondsTotal,
                                       std::uint32_t secondsPlayed)
        : m_playing(playing), m_fileName(std::move(fileName)), m_secondsTotal(secondsTotal), m_secondsPlayed(secondsPlayed)
    {
    }
    bool getPlaying() const { return m_playing; }
    const std::string& getFileName() const { return m_fileName; }
    std::uint32_t getSecondsTotal() const { return m_secondsTotal; }
    std::uint32_t getSecondsPlayed() const { return m_secondsPlayed; }
    void serialize(SERI::ISerContext& c) override;

private:
    bool m_playing = false;
    std::string m_fileName;
    std::uint32_t m_secondsTotal = 0;
    std::uint32_t m_secondsPlayed = 0;
};

}  // namespace AODI
