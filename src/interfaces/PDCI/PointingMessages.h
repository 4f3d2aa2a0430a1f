// Pointer input (mouse or touch) from the host window, the PC link and scripts to the user
// interface, and the touch-calibration messages and interfaces.
//
// CMsgPDCPointingStateChanged keeps the last position and whether the button is pressed, and
// gives each message the movement since the message before (DeltaX, DeltaY, not serialised).
// A move that arrives while the last move still waits in a receiver's queue is folded into
// that one (its position, its deltas added) instead of being queued as well; a move that any
// receiver has begun to handle is never changed.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"
#include "system/SYMI/TManagerInterface.h"

namespace PDCI {

class CMsgPDCPointingStateChanged : public MSGI::TMessage<CMsgPDCPointingStateChanged> {
    QEL_MESSAGE(CMsgPDCPointingStateChanged);

    enum EAction : std::int32_t { eRelease = 0, ePress = 1, eMove = 2 };
    static constexpr std::int32_t kLeftButton = 1;

    CMsgPDCPointingStateChanged() = default;
    CMsgPDCPointingStateChanged(std::int32_t action, std::int32_t button, std::int32_t x, std::int32_t y)
        : m_action(action), m_button(button), m_x(x), m_y(y)
    {
    }
    std::int32_t getAction() const { return m_action; }
    std::int32_t getButton() const { return m_button; }
    std::int32_t getPositionX() const { return m_x; }
    std::int32_t getPositionY() const { return m_y; }
    std::int32_t getDeltaX() const { return m_deltaX; }
    std::int32_t getDeltaY() const { return m_deltaY; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Action", m_action);
        SERI::stream(c, "Button", m_button);
        SERI::stream(c, "PositionX", m_x);
        SERI::stream(c, "PositionY", m_y);
    }
    // The pressed flag, the deltas, the folding and the last position; a folded move goes to
    // no receiver and counts as taken.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
    // Marks the message as being handled before its receiver sees it.
    void dispatchTo(MSGI::IMsgReceiver& receiver) const override;

    static std::int32_t getLastPositionX();
    static std::int32_t getLastPositionY();
    static bool isPressed();
    // For tests: no pending move, last position (0, 0), not pressed.
    static void resetState();

private:
    std::int32_t m_action = 0;
    std::int32_t m_button = 0;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_deltaX = 0;
    std::int32_t m_deltaY = 0;
    // Set under the channel lock when a receiver takes the message.
    mutable bool m_handled = false;
};

// The screen point the user is asked to touch next in a touch calibration.
class CMsgPDCSetCalibrationPoint : public MSGI::TMessage<CMsgPDCSetCalibrationPoint> {
    QEL_MESSAGE(CMsgPDCSetCalibrationPoint);

    CMsgPDCSetCalibrationPoint() = default;
    CMsgPDCSetCalibrationPoint(std::int32_t x, std::int32_t y) : m_x(x), m_y(y) {}
    std::int32_t getPositionX() const { return m_x; }
    std::int32_t getPositionY() const { return m_y; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "PositionX", m_x);
        SERI::stream(c, "PositionY", m_y);
    }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    // The point of the last message; (0, 0) before the first.
    static std::int32_t getLastPositionX() { return s_last.get().first; }
    static std::int32_t getLastPositionY() { return s_last.get().second; }

private:
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;

    static inline MSGI::TValueCache<CMsgPDCSetCalibrationPoint, std::pair<std::int32_t, std::int32_t>> s_last{{0, 0}};
};

class CMsgPDCCalibrationDone : public MSGI::TMessage<CMsgPDCCalibrationDone> {
    QEL_MESSAGE(CMsgPDCCalibrationDone);
};

class CMsgPDCCalibrationResult : public MSGI::TMessage<CMsgPDCCalibrationResult> {
    QEL_MESSAGE(CMsgPDCCalibrationResult);

    CMsgPDCCalibrationResult() = default;
    CMsgPDCCalibrationResult(std::int32_t msgId, bool result) : m_msgId(msgId), m_result(result) {}
    std::int32_t getMsgId() const { return m_msgId; }
    bool getResult() const { return m_result; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "MsgId", m_msgId);
        SERI::stream(c, "Result", m_result);
    }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    // Of the last message; 0 and false before the first.
    static std::int32_t getLastMsgId() { return s_last.get().first; }
    static bool getLastResult() { return s_last.get().second; }

private:
    std::int32_t m_msgId = 0;
    bool m_result = false;

    static inline MSGI::TValueCache<CMsgPDCCalibrationResult, std::pair<std::int32_t, bool>> s_last{{0, false}};
};

// Told by a touch control of the progress of a calibration.
class ITouchCalibrationCB {
public:
    virtual ~ITouchCalibrationCB() = default;
    virtual void onCalibrationDone(bool success) = 0;
    virtual void onPointDone(bool success) = 0;
};

// The handle of a pointing device control.
class IPointingDeviceControl {
public:
    virtual ~IPointingDeviceControl() = default;
};

class ITouchControl : public IPointingDeviceControl {
public:
    virtual void stopCalibration() = 0;
    virtual void startCalibration(ITouchCalibrationCB* callback) = 0;
    // The screen point the user is asked to touch next.
    virtual void setCalibrationPoint(std::int32_t x, std::int32_t y) = 0;
};

// The touch-calibration driver's manager ("PDC"); none is installed in this system.
class IPointingDeviceControlMGR : public SYMI::TManagerInterface<IPointingDeviceControlMGR> {
public:
    static constexpr const char* code = "PDC";

    // The pointing device control; nothing calls it.
    virtual IPointingDeviceControl* getPointingDeviceControl() = 0;
    // The installed touch control, or null.
    virtual ITouchControl* getTouchControl() = 0;
};

}  // namespace PDCI
