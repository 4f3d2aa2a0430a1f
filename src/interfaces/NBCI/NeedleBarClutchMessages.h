// The needle-bar clutch's messages: the driver (outside this system) takes the declutch
// enabling, the basting magnet and the clutch command, and reports whether the needle bar is
// clutched; the skip-stitch flags go to the thread tension. The basting magnet keeps its last
// value (-1 before the first), the clutch command and the state their last message.
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace NBCI {

class CMsgNBCEnableDeclutch : public MSGI::TMessage<CMsgNBCEnableDeclutch> {
    QEL_MESSAGE(CMsgNBCEnableDeclutch);

    CMsgNBCEnableDeclutch() = default;
    explicit CMsgNBCEnableDeclutch(bool enabled) : m_enabled(enabled) {}
    bool getNBCDeclutchIsEnabled() const { return m_enabled; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "NBCDeclutchIsEnabled", m_enabled); }

private:
    bool m_enabled = false;
};

class CMsgNBCSetBastingMagnet : public MSGI::TMessage<CMsgNBCSetBastingMagnet> {
    QEL_MESSAGE(CMsgNBCSetBastingMagnet);

    CMsgNBCSetBastingMagnet() = default;
    explicit CMsgNBCSetBastingMagnet(std::int32_t on) : m_on(on) {}
    std::int32_t getBastingMagnetOn() const { return m_on; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "BastingMagnetOn", m_on); }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override
    {
        s_lastOn.set(m_on);
        return IMessage::deliver(receivers, addressee);
    }

    // The value of the last message sent; -1 before the first.
    static std::int32_t getLastBastingMagnetOn() { return s_lastOn.get(); }

private:
    std::int32_t m_on = 0;

    static inline MSGI::TValueCache<CMsgNBCSetBastingMagnet, std::int32_t> s_lastOn{-1};
};

// Command: one of the clutch driver's commands.
class CMsgNBCSetNeedleBarClutch : public MSGI::TLastKeptMessage<CMsgNBCSetNeedleBarClutch> {
    QEL_MESSAGE(CMsgNBCSetNeedleBarClutch);

    CMsgNBCSetNeedleBarClutch() = default;
    explicit CMsgNBCSetNeedleBarClutch(std::int32_t command) : m_command(command) {}
    std::int32_t getCommand() const { return m_command; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Command", m_command); }

private:
    std::int32_t m_command = 0;
};

// True while the needle bar is coupled to its drive.
class CMsgNBCStateChanged : public MSGI::TLastKeptMessage<CMsgNBCStateChanged> {
    QEL_MESSAGE(CMsgNBCStateChanged);

    CMsgNBCStateChanged() = default;
    explicit CMsgNBCStateChanged(bool clutched) : m_clutched(clutched) {}
    bool getNeedleBarClutchStateClutched() const { return m_clutched; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "NeedleBarClutchStateClutched", m_clutched); }

private:
    bool m_clutched = false;
};

// Whether the current (Actual), the next and the last stitch are skipped.
class CMsgNBCSkipStitch : public MSGI::TMessage<CMsgNBCSkipStitch> {
    QEL_MESSAGE(CMsgNBCSkipStitch);

    CMsgNBCSkipStitch() = default;
    CMsgNBCSkipStitch(bool actual, bool next, bool last) : m_actual(actual), m_next(next), m_last(last) {}
    bool getActual() const { return m_actual; }
    bool getNext() const { return m_next; }
    bool getLast() const { return m_last; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Actual", m_actual);
        SERI::stream(c, "Next", m_next);
        SERI::stream(c, "Last", m_last);
    }

private:
    bool m_actual = false;
    bool m_next = false;
    bool m_last = false;
};

}  // namespace NBCI
