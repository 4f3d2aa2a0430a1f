// Follows the main shaft on its encoder and reports named windows and triggers: one per
// system, on the drive's thread. The configuration "UMS_WindowEncoderManager" gives the
// encoder's positions per revolution ("EncoderSize", 1 to 715, equal to the positions of
// "IO_MachinePosition"), "ReactionTimeUs" and the map "Windows" of definitions
// (CManager2Encoder.h). Each position has a node (CEncoder2Window.h); the machine position
// reports the positions it reaches, which the manager turns into edges: arriving at p forward
// crosses edge p, arriving at p backward crosses edge p + 1, so an edge holds the marks of both
// positions beside it. Nothing reaches a window before the shaft is synchronised
// (startWindows, from the sync observer); a loss of synchronisation raises the drive's
// "Sync Error" and reports condition item 49 not fulfilled.
//
// Configuration errors (an encoder size out of range or unlike the machine position's, a
// position outside the encoder, an unknown definition type) are Errors and fail the
// configuration or initialise step; the definitions concerned are left out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "io/IOPI/IInterruptCB.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IDigitalInput;
class IDigitalOutput;
class IMachinePosition;
}  // namespace IOPI

namespace OXF {
class OMThread;
}

namespace UMS {

class CEncoder2Window;
class CManager2Encoder;
class CMinTimeCB;
class CPropagatePosParam;
class CSyncLostObserver;
class CSyncObserver;
class CWindow2Msg;
class CWindowCB;
class CWindowData;

class CWindowEncoderManager : public IOPI::IInterruptCB, public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    static constexpr const char* kTypeName = "UMS_WindowEncoderManager";
    static constexpr std::uint32_t kMaxEncoderSize = 715;
    static constexpr std::int32_t kSyncItem = 49;

    // On the drive's thread; one at a time (a second is a failed check).
    explicit CWindowEncoderManager(OXF::OMThread* thread);
    ~CWindowEncoderManager() override;

    // The manager, to a caller that names the manager's own thread; null otherwise.
    static CWindowEncoderManager* getInstance(OXF::OMThread* thread);
    // Whether the manager is the one that exists.
    static bool isCurrent(const CWindowEncoderManager* manager);

    bool resolveRelations() { return true; }
    void setMinTimeCB(CMinTimeCB* callback) { m_minTimeCB = callback; }
    // Before the minimum-time manager goes: no window, made or to be made, refers to it.
    void forgetMinTimeCB();
    bool readConfiguration();
    void initialize(SYMI::CConfirmationTokenPtr token);

    // The definition of that name; an unknown name gives "Unknown Window: " and null.
    CManager2Encoder* getWindow(const std::string& name);
    bool getPosition(std::int32_t& position);
    std::int32_t getDirection();
    bool isForward();
    std::uint32_t getEncoderSize() const { return m_encoderSize; }
    std::uint32_t getReactionTimeUs() const { return m_reactionTimeUs; }
    void setSpeed(std::uint32_t rpm) { m_speed = rpm; }
    std::uint32_t getSpeed() const { return m_speed; }
    CEncoder2Window* getPositionNode(std::uint32_t index);
    bool isStarted() const { return m_started; }
    OXF::OMThread* getThread() const { return m_thread; }
    const std::map<std::string, CManager2Encoder*>& getWindows() const { return m_windows; }

    void startWindows(std::int32_t position, bool forward);
    void onSyncError();
    void registerInterruptOnEdge(std::int32_t edge);
    void unregisterInterruptOnEdge(std::int32_t edge);
    // After an edge: how far the shaft went on while the windows were told.
    void noteDeviation(std::int32_t position);
    // A callback that goes leaves every window.
    void forget(CWindowCB* callback);

    // The machine position reached a marked position.
    void onPositionReached(std::int32_t position, bool forward) override;
    // An edge without data: the position and the direction input give it.
    void onInterrupt() override;

    // "UMS_Window2Encoder" or "UMS_Trigger2Encoder"; another name is an Error and null.
    SERI::IComplexType* create(const std::string& typeName) override;
    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

private:
    bool isConfigurationValid();
    void sendEdge(std::int32_t edge, bool forward);
    void mark(std::int32_t position, bool on);
    bool readInput(IOPI::IDigitalInput* input, std::int32_t& value);

    std::uint32_t m_speed = 0;
    std::uint32_t m_encoderSize = 10;
    bool m_started = false;
    std::int32_t m_probeStartEdge = 0;
    std::string m_probeWindowName;
    std::uint32_t m_reactionTimeUs = 2300;
    std::uint16_t m_objectId = 1;
    std::vector<std::unique_ptr<CEncoder2Window>> m_nodes;
    std::map<std::string, CManager2Encoder*> m_windows;
    CMinTimeCB* m_minTimeCB = nullptr;
    std::unique_ptr<CPropagatePosParam> m_positionPublisher;
    std::unique_ptr<CSyncLostObserver> m_syncLostObserver;
    std::unique_ptr<CSyncObserver> m_syncObserver;
    std::unique_ptr<CWindow2Msg> m_windowMessages;
    std::unique_ptr<CWindowData> m_windowData;
    IOPI::IDigitalOutput* m_probe = nullptr;
    IOPI::IDigitalInput* m_directionInput = nullptr;
    IOPI::IDigitalInput* m_speedInput = nullptr;
    IOPI::IMachinePosition* m_machinePosition = nullptr;
    // Per position: the edges whose interrupts need its mark.
    std::vector<std::int32_t> m_markCounts;
    std::int32_t m_maxDeviation = 0;
    OXF::OMThread* m_thread;
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender m_conditionSender;
};

}  // namespace UMS
