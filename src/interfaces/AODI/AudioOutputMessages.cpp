/*
 * Defines the audio output messages and streams the fields of the two that carry data, each field
 * under a fixed name. The stop message has no fields and therefore no serialize of its own.
 */
#include "interfaces/AODI/AudioOutputMessages.h"

namespace AODI {

QEL_DEFINE_MESSAGE(CMsgAODStartPlayingWaveFile);
QEL_DEFINE_MESSAGE(CMsgAODStopPlayingWaveFile);
QEL_DEFINE_MESSAGE(CMsgAODPlayingWaveFileStateChanged);

void CMsgAODStartPlayingWaveFile::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "FileName", m_fileName);
    SERI::stream(c, "SoundEnum", m_soundEnum);
    SERI::stream(c, "Repeat", m_repeat);
}

void CMsgAODPlayingWaveFileStateChanged::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Playing", m_playing);
    SERI::stream(c, "FileName", m_fileName);
    SERI::stream(c, "SecondsTotal", m_secondsTotal);
    SERI::stream(c, "SecondsPlayed", m_secondsPlayed);
}

}  // namespace AODI
