/*
 * Supplies the out-of-line parts of the embroidery-module messages: the per-class definitions, the
 * last-message caches, and the longer serialize, readFrom and deliver bodies. A message gets its
 * fields through serialize, where each value is tied to a text name. On deliver, the classes with
 * a cache first store themselves and then pass the call on to IMessage::deliver. That order lets a
 * receiver ask for the latest message while it is still handling that same one.
 */
#include "interfaces/EBYI/ModuleMessages.h"

namespace EBYI {

QEL_DEFINE_MESSAGE(CMsgEBYStitchData);
QEL_DEFINE_MESSAGE(CMsgEBYRunningIsAllowed);
QEL_DEFINE_MESSAGE(CMsgEBYMoveHoopToPosition);
QEL_DEFINE_MESSAGE(CMsgEBYMoveHoopToPositionAndSetStitchIndex);
QEL_DEFINE_MESSAGE(CMsgEBYMoveToDefinedPosition);
QEL_DEFINE_MESSAGE(CMsgEBYDetectHoop);
QEL_DEFINE_MESSAGE(CMsgEBYCalibrateModule);
QEL_DEFINE_MESSAGE_POOL(CMsgEBYHoopStatus, 100);
QEL_DEFINE_MESSAGE(CMsgEBYStitchingStarted);
QEL_DEFINE_MESSAGE_POOL(CMsgEBYStitchingStatus, 100);
QEL_DEFINE_MESSAGE(CMsgEBYStitchingStopped);
QEL_DEFINE_MESSAGE(CMsgEBYHoopPosition);
QEL_DEFINE_MESSAGE_POOL(CMsgEBYModuleSensorsActiveState, 32);
QEL_DEFINE_MESSAGE_POOL(CMsgEBYErrorCode, 32);
QEL_DEFINE_MESSAGE(CMsgEBYEmbroideryTimes);
QEL_DEFINE_MESSAGE(CMsgEBYWriteStitchIndexToEeprom);
QEL_DEFINE_MESSAGE(CMsgEBYIncreaseThreadTensionOnEbyStart);
QEL_DEFINE_MESSAGE(CMsgEBYTriggerThreadTensionStrategy);
QEL_DEFINE_MESSAGE(CMsgEBYTraceBufferElement);

// The cache of a class with a last-message cache, and its deliver that keeps the message.
#define QEL_DEFINE_EBY_LATEST(Class)                                                    \
    QEL_DEFINE_LAST_MESSAGE_CACHE(Class);                                               \
    bool Class::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) \
    {                                                                                   \
        lastCache().set(*this);                                                         \
        return IMessage::deliver(receivers, addressee);                                 \
    }

// Five classes take the generated deliver. CMsgEBYHoopStatus takes just the cache, because its
// deliver is written by hand below and a second definition would not compile.
QEL_DEFINE_EBY_LATEST(CMsgEBYRunningIsAllowed)
QEL_DEFINE_EBY_LATEST(CMsgEBYStitchingStatus)
QEL_DEFINE_EBY_LATEST(CMsgEBYStitchingStopped)
QEL_DEFINE_EBY_LATEST(CMsgEBYModuleSensorsActiveState)
QEL_DEFINE_EBY_LATEST(CMsgEBYErrorCode)
QEL_DEFINE_LAST_MESSAGE_CACHE(CMsgEBYHoopStatus);

void CMsgEBYStitchData::serialize(SERI::ISerContext& c)
{
    // The model is dereferenced here, so the null test must stay in front of it.
    if (!m_stitchData.isNull()) SERI::stream(c, "StitchData", *m_stitchData.get());
}

SERI::IInputStreamer& CMsgEBYStitchData::readFrom(SERI::IInputStreamer& streamer)
{
    // serialize skips the field while the pointer is null, so a model has to be in place before
    // the base class reads. A model that is already set is kept and not replaced.
    if (m_stitchData.isNull()) m_stitchData = new CEBYStitches(CEBYStitches::kDefaultReserve);
    return TMessage::readFrom(streamer);
}

void CMsgEBYMoveHoopToPositionAndSetStitchIndex::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "PositionX", m_positionX);
    SERI::stream(c, "PositionY", m_positionY);
    SERI::stream(c, "StitchIndex", m_stitchIndex);
}

void CMsgEBYHoopStatus::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "HoopType", m_hoopType);
    SERI::stream(c, "MovingStatus", m_movingStatus);
    SERI::stream(c, "PosInHoopX", m_posInHoopX);
    SERI::stream(c, "PosInHoopY", m_posInHoopY);
    SERI::stream(c, "XSensorIsOk", m_xSensorIsOk);
    SERI::stream(c, "YSensorIsOk", m_ySensorIsOk);
}

void CMsgEBYStitchingStatus::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "StitchIndex", m_stitchIndex);
    SERI::stream(c, "LayerIndex", m_layerIndex);
    SERI::stream(c, "LayerTime", m_layerTime);
    SERI::stream(c, "TotalTime", m_totalTime);
}

// Does what the generated deliver does and also keeps the position. A status with PosInHoopX 120
// and PosInHoopY -40 makes getLastPosInHoopX answer 120 and getLastPosInHoopY -40 before the
// message is passed on.
bool CMsgEBYHoopStatus::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    s_lastX.set(m_posInHoopX);
    s_lastY.set(m_posInHoopY);
    lastCache().set(*this);
    return IMessage::deliver(receivers, addressee);
}

}  // namespace EBYI
