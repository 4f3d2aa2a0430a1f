// The messages between the embroidery screens and the embroidery module (which lies outside
// the system): the stitch model, the orders to the module, its reports, and a group that
// only scripts and the message factory make. Six classes keep their last message (getLatest);
// CMsgEBYHoopStatus also keeps the last hoop position.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/EBYI/CEBYStitches.h"
#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

// A message class with the last-message cache: getLatest and the deliver that keeps it.
#define QEL_EBY_LATEST(Class)                                                                      \
public:                                                                                            \
    static MMU::CRcPtrConst<Class> getLatest() { return lastCache().get(); }                       \
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;       \
                                                                                                   \
private:                                                                                           \
    static MSGI::TLastMessageCache<Class>& lastCache();                                            \
                                                                                                   \
public:

namespace EBYI {

// A whole design for the module; the model is shared, not copied. Read from a stream, the
// message makes a model of its own.
class CMsgEBYStitchData : public MSGI::TMessage<CMsgEBYStitchData> {
    QEL_MESSAGE(CMsgEBYStitchData);

    // Leaves the model pointer null, which is the state readFrom expects when it creates a model.
    CMsgEBYStitchData() = default;
    // Takes a share in the caller's model, so a later change to that model also shows through this
    // message.
    explicit CMsgEBYStitchData(const MMU::CRcPtr<CEBYStitches>& stitchData) : m_stitchData(stitchData) {}
    // May be null for a default-made message, so test it before use. The reference is to the
    // member and lives only as long as the message.
    const MMU::CRcPtr<CEBYStitches>& getStitchData() const { return m_stitchData; }
    // Without a model, no "StitchData".
    void serialize(SERI::ISerContext& c) override;
    // Overridden because a default-made message has no model to read into. The body sees to that
    // and then leaves the reading to the base class.
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;

private:
    MMU::CRcPtr<CEBYStitches> m_stitchData;
};

// Carries a single flag. A default-made message says not allowed, so permission has to be given
// explicitly.
class CMsgEBYRunningIsAllowed : public MSGI::TMessage<CMsgEBYRunningIsAllowed> {
    QEL_MESSAGE(CMsgEBYRunningIsAllowed);
    // This macro ends with public access, so what follows it is open to callers. It only declares
    // deliver and lastCache; each class that uses it needs the matching definitions in the source
    // file.
    QEL_EBY_LATEST(CMsgEBYRunningIsAllowed);

    CMsgEBYRunningIsAllowed() = default;
    explicit CMsgEBYRunningIsAllowed(bool isAllowed) : m_isAllowed(isAllowed) {}
    bool getIsAllowed() const { return m_isAllowed; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "IsAllowed", m_isAllowed); }

private:
    bool m_isAllowed = false;
};

// Fields PositionX and PositionY, for the two position messages.
template <class T>
class TPositionMessage : public MSGI::TMessage<T> {
public:
    // T is handed on to TMessage, so each derived class stays a message class of its own while the
    // two fields and their stream names are written once.
    std::int32_t getPositionX() const { return m_positionX; }
    std::int32_t getPositionY() const { return m_positionY; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "PositionX", m_positionX);
        SERI::stream(c, "PositionY", m_positionY);
    }

protected:
    // Protected, so that the template is made only as the base of a concrete message.
    TPositionMessage() = default;
    TPositionMessage(std::int32_t x, std::int32_t y) : m_positionX(x), m_positionY(y) {}

private:
    std::int32_t m_positionX = 0;
    std::int32_t m_positionY = 0;
};

// Orders a move to a pair of coordinates. It adds no fields and inherits serialize, so a field
// added to TPositionMessage would also appear in CMsgEBYHoopPosition.
class CMsgEBYMoveHoopToPosition : public TPositionMessage<CMsgEBYMoveHoopToPosition> {
    QEL_MESSAGE(CMsgEBYMoveHoopToPosition);

    CMsgEBYMoveHoopToPosition() = default;
    CMsgEBYMoveHoopToPosition(std::int32_t x, std::int32_t y) : TPositionMessage(x, y) {}
};

// Repeats the two position fields instead of deriving from TPositionMessage. Its serialize writes
// all three values under their own names, so a change to the position names there has to be
// repeated here.
class CMsgEBYMoveHoopToPositionAndSetStitchIndex : public MSGI::TMessage<CMsgEBYMoveHoopToPositionAndSetStitchIndex> {
    QEL_MESSAGE(CMsgEBYMoveHoopToPositionAndSetStitchIndex);

    CMsgEBYMoveHoopToPositionAndSetStitchIndex() = default;
    // The two coordinates are signed and the index is unsigned. A negative index would be
    // converted without an error and become very large: -1 turns into 4294967295.
    CMsgEBYMoveHoopToPositionAndSetStitchIndex(std::int32_t x, std::int32_t y, std::uint32_t stitchIndex)
        : m_positionX(x), m_positionY(y), m_stitchIndex(stitchIndex)
    {
    }
    std::int32_t getPositionX() const { return m_positionX; }
    std::int32_t getPositionY() const { return m_positionY; }
    std::uint32_t getStitchIndex() const { return m_stitchIndex; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::int32_t m_positionX = 0;
    std::int32_t m_positionY = 0;
    std::uint32_t m_stitchIndex = 0;
};

// Names the target by an id and not by coordinates. A failed move of this kind comes back as a
// CMsgEBYHoopStatus with MovingStatus 2.
class CMsgEBYMoveToDefinedPosition : public MSGI::TMessage<CMsgEBYMoveToDefinedPosition> {
    QEL_MESSAGE(CMsgEBYMoveToDefinedPosition);

    CMsgEBYMoveToDefinedPosition() = default;
    // Explicit, so that a plain integer is not turned into a move order by accident. The id is
    // stored as given, with no range check.
    explicit CMsgEBYMoveToDefinedPosition(std::int32_t positionId) : m_positionId(positionId) {}
    std::int32_t getPositionId() const { return m_positionId; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "PositionId", m_positionId); }

private:
    std::int32_t m_positionId = 0;
};

// The class itself is the whole order, so there are no fields. A successful detection is reported
// through CMsgEBYHoopStatus with MovingStatus 1.
class CMsgEBYDetectHoop : public MSGI::TMessage<CMsgEBYDetectHoop> {
    QEL_MESSAGE(CMsgEBYDetectHoop);
};

// Also without fields. Success is reported with the same MovingStatus 1 as a detection, so the
// status alone does not tell which of the two orders it belongs to.
class CMsgEBYCalibrateModule : public MSGI::TMessage<CMsgEBYCalibrateModule> {
    QEL_MESSAGE(CMsgEBYCalibrateModule);
};

// The module's report of its last hoop action. MovingStatus 1 is a successful detection or
// calibration, 2 a failed move to a defined position.
class CMsgEBYHoopStatus : public MSGI::TMessage<CMsgEBYHoopStatus> {
    QEL_MESSAGE(CMsgEBYHoopStatus);
    // The deliver declared here has a hand-written body that also fills s_lastX and s_lastY. The
    // generated one would leave those two at 0.
    QEL_EBY_LATEST(CMsgEBYHoopStatus);

    CMsgEBYHoopStatus() = default;
    // The first four arguments share one type and so do the last two, so swapped values still
    // compile. The order is type, status, X, Y, then the X and Y sensor flags.
    CMsgEBYHoopStatus(std::int32_t hoopType, std::int32_t movingStatus, std::int32_t posInHoopX, std::int32_t posInHoopY,
                      bool xSensorIsOk, bool ySensorIsOk)
        : m_hoopType(hoopType),
          m_movingStatus(movingStatus),
          m_posInHoopX(posInHoopX),
          m_posInHoopY(posInHoopY),
          m_xSensorIsOk(xSensorIsOk),
          m_ySensorIsOk(ySensorIsOk)
    {
    }
    std::int32_t getHoopType() const { return m_hoopType; }
    std::int32_t getMovingStatus() const { return m_movingStatus; }
    std::int32_t getPosInHoopX() const { return m_posInHoopX; }
    std::int32_t getPosInHoopY() const { return m_posInHoopY; }
    bool getXSensorIsOk() const { return m_xSensorIsOk; }
    bool getYSensorIsOk() const { return m_ySensorIsOk; }
    void serialize(SERI::ISerContext& c) override;

    // The position of the last status; 0 before the first.
    static std::int32_t getLastPosInHoopX() { return s_lastX.get(); }
    // Static, so it can be asked without holding a message. A status may itself carry 0, so an
    // answer of 0 does not prove that none has been delivered.
    static std::int32_t getLastPosInHoopY() { return s_lastY.get(); }

private:
    std::int32_t m_hoopType = 0;
    std::int32_t m_movingStatus = 0;
    std::int32_t m_posInHoopX = 0;
    std::int32_t m_posInHoopY = 0;
    // Both flags start as false, so a default-made status reports neither sensor as being in
    // order.
    bool m_xSensorIsOk = false;
    bool m_ySensorIsOk = false;

    // One value for the whole program and not one per message. Only deliver writes it; making or
    // reading a status leaves it unchanged.
    static inline MSGI::TValueCache<CMsgEBYHoopStatus, std::int32_t> s_lastX{0};
    static inline MSGI::TValueCache<CMsgEBYHoopStatus, std::int32_t> s_lastY{0};
};

// An event without data and without a last-message cache, so a receiver that missed it cannot ask
// for it later. CMsgEBYStitchingStatus and CMsgEBYStitchingStopped can be asked for through
// getLatest.
class CMsgEBYStitchingStarted : public MSGI::TMessage<CMsgEBYStitchingStarted> {
    QEL_MESSAGE(CMsgEBYStitchingStarted);
};

// Reports progress as two unsigned indices and two signed times. getLatest lets a late reader pick
// up the last delivered report without waiting for the next.
class CMsgEBYStitchingStatus : public MSGI::TMessage<CMsgEBYStitchingStatus> {
    QEL_MESSAGE(CMsgEBYStitchingStatus);
    QEL_EBY_LATEST(CMsgEBYStitchingStatus);

    CMsgEBYStitchingStatus() = default;
    // The order is stitch, layer, layer time, total time. For example (120, 2, 35, 400) means
    // stitch index 120 in layer index 2, with 35 for the layer and 400 in total.
    CMsgEBYStitchingStatus(std::uint32_t stitchIndex, std::uint32_t layerIndex, std::int32_t layerTime, std::int32_t totalTime)
        : m_stitchIndex(stitchIndex), m_layerIndex(layerIndex), m_layerTime(layerTime), m_totalTime(totalTime)
    {
    }
    std::uint32_t getStitchIndex() const { return m_stitchIndex; }
    std::uint32_t getLayerIndex() const { return m_layerIndex; }
    std::int32_t getLayerTime() const { return m_layerTime; }
    std::int32_t getTotalTime() const { return m_totalTime; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::uint32_t m_stitchIndex = 0;
    std::uint32_t m_layerIndex = 0;
    std::int32_t m_layerTime = 0;
    std::int32_t m_totalTime = 0;
};

// Keeps its last message, which stays available after a new start, because CMsgEBYStitchingStarted
// does not clear it. A reader must not take getLatest as proof that stitching is stopped now.
class CMsgEBYStitchingStopped : public MSGI::TMessage<CMsgEBYStitchingStopped> {
    QEL_MESSAGE(CMsgEBYStitchingStopped);
    QEL_EBY_LATEST(CMsgEBYStitchingStopped);

    CMsgEBYStitchingStopped() = default;
    explicit CMsgEBYStitchingStopped(std::int32_t stopReason) : m_stopReason(stopReason) {}
    std::int32_t getStopReason() const { return m_stopReason; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "StopReason", m_stopReason); }

private:
    std::int32_t m_stopReason = 0;
};

// Has the same two fields as CMsgEBYMoveHoopToPosition and differs by class alone. Delivering it
// does not touch the last position kept by CMsgEBYHoopStatus.
class CMsgEBYHoopPosition : public TPositionMessage<CMsgEBYHoopPosition> {
    QEL_MESSAGE(CMsgEBYHoopPosition);

    CMsgEBYHoopPosition() = default;
    CMsgEBYHoopPosition(std::int32_t x, std::int32_t y) : TPositionMessage(x, y) {}
};

// Tells whether each axis sensor is active, which is separate from the XSensorIsOk and YSensorIsOk
// flags of CMsgEBYHoopStatus.
class CMsgEBYModuleSensorsActiveState : public MSGI::TMessage<CMsgEBYModuleSensorsActiveState> {
    QEL_MESSAGE(CMsgEBYModuleSensorsActiveState);
    QEL_EBY_LATEST(CMsgEBYModuleSensorsActiveState);

    CMsgEBYModuleSensorsActiveState() = default;
    CMsgEBYModuleSensorsActiveState(bool xActive, bool yActive) : m_xActive(xActive), m_yActive(yActive) {}
    bool getXAxisSensorIsActive() const { return m_xActive; }
    bool getYAxisSensorIsActive() const { return m_yActive; }
    void serialize(SERI::ISerContext& c) override
    {
        // The stream names are longer than the member names, so anything that matches fields by
        // text must use these.
        SERI::stream(c, "XAxisSensorIsActive", m_xActive);
        SERI::stream(c, "YAxisSensorIsActive", m_yActive);
    }

private:
    bool m_xActive = false;
    bool m_yActive = false;
};

// Keeps the last delivered code. A default-made message holds 0, and nothing here limits the range
// of values.
class CMsgEBYErrorCode : public MSGI::TMessage<CMsgEBYErrorCode> {
    QEL_MESSAGE(CMsgEBYErrorCode);
    QEL_EBY_LATEST(CMsgEBYErrorCode);

    CMsgEBYErrorCode() = default;
    explicit CMsgEBYErrorCode(std::int32_t errorCode) : m_errorCode(errorCode) {}
    std::int32_t getErrorCode() const { return m_errorCode; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "ErrorCode", m_errorCode); }

private:
    std::int32_t m_errorCode = 0;
};

// Holds one list of times for the design and one for the draft. Nothing in the class ties their
// lengths together, so check each list before indexing it.
class CMsgEBYEmbroideryTimes : public MSGI::TMessage<CMsgEBYEmbroideryTimes> {
    QEL_MESSAGE(CMsgEBYEmbroideryTimes);

    CMsgEBYEmbroideryTimes() = default;
    // Both lists are taken by value and then moved into place, so a caller that passes temporaries
    // or moved vectors avoids copying the elements.
    CMsgEBYEmbroideryTimes(std::vector<double> designLayerTimes, std::vector<double> draftLayerTimes)
        : m_designLayerTimes(std::move(designLayerTimes)), m_draftLayerTimes(std::move(draftLayerTimes))
    {
    }
    const std::vector<double>& getDesignLayerTimes() const { return m_designLayerTimes; }
    const std::vector<double>& getDraftLayerTimes() const { return m_draftLayerTimes; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "DesignLayerTimes", m_designLayerTimes);
        SERI::stream(c, "DraftLayerTimes", m_draftLayerTimes);
    }

private:
    std::vector<double> m_designLayerTimes;
    std::vector<double> m_draftLayerTimes;
};

// Carries no index, despite its name: the order says that the index is to be written, not which
// one.
class CMsgEBYWriteStitchIndexToEeprom : public MSGI::TMessage<CMsgEBYWriteStitchIndexToEeprom> {
    QEL_MESSAGE(CMsgEBYWriteStitchIndexToEeprom);
};

// A pure signal: the sender cannot pass an amount with it.
class CMsgEBYIncreaseThreadTensionOnEbyStart : public MSGI::TMessage<CMsgEBYIncreaseThreadTensionOnEbyStart> {
    QEL_MESSAGE(CMsgEBYIncreaseThreadTensionOnEbyStart);
};

// Has no fields either, so it cannot say which strategy is meant.
class CMsgEBYTriggerThreadTensionStrategy : public MSGI::TMessage<CMsgEBYTriggerThreadTensionStrategy> {
    QEL_MESSAGE(CMsgEBYTriggerThreadTensionStrategy);
};

// Takes part in registration like the others, but carries no content of its own.
class CMsgEBYTraceBufferElement : public MSGI::TMessage<CMsgEBYTraceBufferElement> {
    QEL_MESSAGE(CMsgEBYTraceBufferElement);
};

}  // namespace EBYI
