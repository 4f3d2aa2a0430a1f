// The base of everything that follows the shaft's encoder windows: it registers on windows of
// the encoder-window manager (by name or by definition) and is told, on the manager's thread,
// each time the shaft enters or leaves one (onWindow). A callback still registered when it is
// destroyed leaves every window.
#pragma once

#include <cstdint>
#include <string>

namespace UMSI {
class CWindow2ReceiverList;
}

namespace UMS {

class CManager2Encoder;
class CWindowEncoderManager;

class CWindowCB {
public:
    CWindowCB() = default;
    CWindowCB(const CWindowCB&) = delete;
    CWindowCB& operator=(const CWindowCB&) = delete;
    virtual ~CWindowCB();

    virtual void onWindow(const std::string& windowName, bool inWindow, std::int32_t direction, std::int32_t windowTimeUs,
                          UMSI::CWindow2ReceiverList* targets) = 0;

    void setManager(CWindowEncoderManager* manager) { m_manager = manager; }
    CWindowEncoderManager* getManager() const { return m_manager; }

    // Registers (add) or unregisters on the named window; the definition when registered,
    // null otherwise (also for an unknown name). Without a manager: a failed check.
    CManager2Encoder* registerWindow(const std::string& windowName, bool add, bool notifyNow,
                                     UMSI::CWindow2ReceiverList* targets = nullptr);
    CManager2Encoder* registerOnWindow(CManager2Encoder* window, bool add, bool notifyNow,
                                       UMSI::CWindow2ReceiverList* targets = nullptr);
    // The limits of the named window (nothing for an unknown name).
    void setMaxSpeed(const std::string& windowName, std::uint32_t speed, bool useBrake);
    void setMinWindowTime(const std::string& windowName, std::uint32_t timeUs, bool useBrake);

private:
    CWindowEncoderManager* m_manager = nullptr;
};

}  // namespace UMS
