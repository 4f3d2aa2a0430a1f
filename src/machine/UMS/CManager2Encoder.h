// The named definitions of the encoder-window manager's configuration map "Windows":
//
//   CWindow2Encoder  ("UMS_Window2Encoder", "Start", "Stop"): the closed range of positions
//                    [Start, Stop], wrapping over 0 when Start > Stop. Its state changes at the
//                    edges Start (entered forwards) and (Stop + 1) mod EncoderSize (left
//                    forwards); a window of the whole revolution holds no edges and is always
//                    in window. It can carry a minimum window time, from which its maximum
//                    speed follows.
//   CTrigger2Encoder ("UMS_Trigger2Encoder", "Trigger"): one position whose edge reports
//                    InWindow true on every crossing, in both directions.
//
// A definition is active while it has callbacks; only then it holds its edges at the position
// nodes. Callbacks are told in registration order; one registered twice is told twice. A
// callback may register or unregister any callback while it is told: one removed then is not
// told any more, one added is told from the next notification on.
//
// Window arithmetic is unsigned 32-bit with truncating division:
//   window time (us) at a speed = floor(size * 6,000,000 / (speed * EncoderSize)) * 10,
//                                 2147483647 at speed 0;
//   maximum speed for a minimum time = floor(size * 6,000,000 / (EncoderSize * time)) * 10,
//                                 2147483647 for a time below 10.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/OSSI/IOSServiceMGR.h"
#include "serialisation/SERI/IComplexType.h"

namespace UMSI {
class CWindow2ReceiverList;
}

namespace UMS {

class CEncoder2Window;
class CMinTimeCB;
class CWindowCB;
class CWindowEncoderManager;

class CManager2Encoder : public SERI::IComplexType {
public:
    static constexpr std::int32_t kUnlimited = 2147483647;
    static constexpr std::uint32_t kDefaultEncoderSize = 144;

    CManager2Encoder() = default;
    CManager2Encoder(const CManager2Encoder&) = delete;
    CManager2Encoder& operator=(const CManager2Encoder&) = delete;

    // Takes the manager and the name; false (with an Error) when a position lies outside the
    // encoder.
    virtual bool init(CWindowEncoderManager* manager, const std::string& name) = 0;
    virtual bool isInWindow() const { return m_inWindow; }
    virtual std::int32_t getMaxSpeed() const { return kUnlimited; }
    virtual std::int32_t getWindowTimeUs(std::uint32_t speed) const;
    virtual bool getUseBrake() const { return m_useBrake; }
    // The shaft crossed the edge (forward) or the edge's position backward, at the time stamped.
    virtual void onEdge(std::int32_t edge, bool forward, OSSI::TimeStamp stamped) = 0;
    virtual bool registerCB(CWindowCB* callback, bool notifyNow) = 0;
    virtual void setMaxSpeed(std::uint32_t speed, bool useBrake);
    virtual void setMinWindowTime(std::uint32_t timeUs, bool useBrake, bool absolute);
    // Removes the first registration of the callback; false when it had none.
    virtual bool unregisterCB(CWindowCB* callback);
    // The minimum-time manager is about to go: the window no longer tells it anything.
    virtual void forgetMinTimeCB() {}
    // Removes every registration of the callback.
    void unregisterAll(CWindowCB* callback);

    const std::string& getWindowName() const { return m_name; }
    std::uint32_t getStart() const { return m_start; }
    std::uint32_t getStop() const { return m_stop; }
    std::uint32_t getSize() const { return m_size; }
    std::uint32_t getMinTimeUs() const { return m_minTimeUs; }
    std::int32_t getWindowTime() const { return m_windowTimeUs; }
    bool isActive() const { return m_active; }
    std::int32_t getCallbackCount() const;
    UMSI::CWindow2ReceiverList* getTargetList() const { return m_targets; }
    void setTargetList(UMSI::CWindow2ReceiverList* targets) { m_targets = targets; }
    // Whether the window holds the position.
    bool contains(std::uint32_t position) const;

    static std::int32_t windowTimeUs(std::uint32_t size, std::uint32_t encoderSize, std::uint32_t speed);
    static std::int32_t maxSpeedFor(std::uint32_t size, std::uint32_t encoderSize, std::uint32_t minTimeUs);

    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

protected:
    // Checks the positions, takes manager and name and computes the size.
    bool initDefinition(CWindowEncoderManager* manager, const std::string& name);
    void notify(bool inWindow, std::int32_t direction);
    void addCallback(CWindowCB* callback) { m_callbacks.push_back(callback); }
    bool hasCallbacks() const { return getCallbackCount() > 0; }
    std::uint32_t encoderSize() const;

    bool m_inWindow = false;
    std::int32_t m_maxSpeed = -1;
    std::uint32_t m_minTimeUs = 0;
    std::int32_t m_windowTimeUs = 0;
    bool m_active = false;
    std::uint32_t m_start = 0;
    std::uint32_t m_stop = 0;
    bool m_useBrake = false;
    std::string m_name;
    std::uint32_t m_size = 0;
    CWindowEncoderManager* m_manager = nullptr;

private:
    std::uint16_t m_objectId = 1;
    UMSI::CWindow2ReceiverList* m_targets = nullptr;
    // Removed callbacks stay as null entries while a notification runs.
    std::vector<CWindowCB*> m_callbacks;
    std::int32_t m_notifying = 0;
};

class CWindow2Encoder : public CManager2Encoder {
public:
    static constexpr const char* kTypeName = "UMS_Window2Encoder";

    explicit CWindow2Encoder(CMinTimeCB* minTimeCB = nullptr) : m_minTimeCB(minTimeCB) {}

    bool init(CWindowEncoderManager* manager, const std::string& name) override;
    std::int32_t getMaxSpeed() const override { return m_maxSpeed; }
    std::int32_t getWindowTimeUs(std::uint32_t speed) const override;
    void onEdge(std::int32_t edge, bool forward, OSSI::TimeStamp stamped) override;
    bool registerCB(CWindowCB* callback, bool notifyNow) override;
    void setMaxSpeed(std::uint32_t speed, bool useBrake) override;
    void setMinWindowTime(std::uint32_t timeUs, bool useBrake, bool absolute) override;
    bool unregisterCB(CWindowCB* callback) override;
    void forgetMinTimeCB() override { m_minTimeCB = nullptr; }

    bool coversRevolution() const { return m_size == encoderSize(); }

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;

private:
    void holdEdges(bool hold);

    bool m_checkTwice = true;
    // When a registration last read the position: an edge stamped before is in that reading
    // already, so finding the state unchanged is no second entry.
    OSSI::TimeStamp m_readAt = 0;
    CMinTimeCB* m_minTimeCB;
    CEncoder2Window* m_leaveNode = nullptr;
    CEncoder2Window* m_enterNode = nullptr;
};

class CTrigger2Encoder : public CManager2Encoder {
public:
    static constexpr const char* kTypeName = "UMS_Trigger2Encoder";

    bool init(CWindowEncoderManager* manager, const std::string& name) override;
    void onEdge(std::int32_t edge, bool forward, OSSI::TimeStamp stamped) override;
    bool registerCB(CWindowCB* callback, bool notifyNow) override;
    bool unregisterCB(CWindowCB* callback) override;
    bool isInWindow() const override { return false; }

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;

private:
    std::uint32_t m_trigger = 0;
    CEncoder2Window* m_node = nullptr;
};

}  // namespace UMS
