// The needle-bar strategies of the dynamic tension: while the needle bar may be declutched
// ("NBCDeclutchIsEnabled") and the strategy is enabled, a skipped stitch must not count as a
// needle movement. Each CMsgNBCSkipStitch moves the skip flag one stitch on (the "Next" of
// the last message becomes the actual stitch's). CDynamicNBCNPX keeps the needle positions of
// the stitches really sewn ("CDynamicNBCNPX"); CDynamicNBCFFX sums the feed over skipped
// stitches ("CDynamicNBCFFX"). Positions are thousandths of a millimetre.
#pragma once

#include <cstdint>

#include "commands/CMDI/TCmdReceiver.h"
#include "interfaces/NBCI/NeedleBarClutchMessages.h"
#include "serialisation/SERI/IComplexType.h"

namespace TCSI {
class CTraceChannel;
}

namespace TTAVX1 {

class CDynamicNBC : public SERI::IComplexType {
public:
    // On the dynamic tension's thread.
    CDynamicNBC();

    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // Rewrites the positions of a stitch; the result is not used.
    virtual bool process(std::int32_t& actual, std::int32_t& next, std::int32_t& last, std::int32_t& old) = 0;

    void onSkipStitch(const NBCI::CMsgNBCSkipStitch& message);
    void onEnableDeclutch(const NBCI::CMsgNBCEnableDeclutch& message);

    void setEnable(bool enable) { m_enable = enable; }
    bool isActualSkip() const { return m_actualIsSkip; }
    bool isNextSkip() const { return m_nextIsSkip; }

protected:
    bool isWorking() const { return m_enable && m_declutchEnabled; }
    // "<text>" and the four positions after the step.
    void trace(TCSI::CTraceChannel& channel, const char* text, std::int32_t actual, std::int32_t next,
               std::int32_t last, std::int32_t old) const;

    bool m_actualIsSkip = false;
    bool m_nextIsSkip = false;

private:
    bool m_enable = false;
    bool m_declutchEnabled = false;
    std::uint16_t m_objectId = 1;
    CMDI::TCmdReceiver<NBCI::CMsgNBCSkipStitch, CDynamicNBC> m_skip{*this, &CDynamicNBC::onSkipStitch};
    CMDI::TCmdReceiver<NBCI::CMsgNBCEnableDeclutch, CDynamicNBC> m_declutch{*this, &CDynamicNBC::onEnableDeclutch};
};

class CDynamicNBCNPX : public CDynamicNBC {
public:
    static constexpr const char* kClassName = "CDynamicNBCNPX";

    const char* getName() const override { return kClassName; }
    bool process(std::int32_t& actual, std::int32_t& next, std::int32_t& last, std::int32_t& old) override;

private:
    std::int32_t m_storedActual = 0;
    std::int32_t m_storedLast = 0;
    std::int32_t m_storedNext = 0;
    std::int32_t m_storedOld = 0;
};

class CDynamicNBCFFX : public CDynamicNBC {
public:
    static constexpr const char* kClassName = "CDynamicNBCFFX";

    const char* getName() const override { return kClassName; }
    bool process(std::int32_t& actual, std::int32_t& next, std::int32_t& last, std::int32_t& old) override;

private:
    std::int32_t m_storedLast = 0;
    std::int32_t m_storedOld = 0;
    std::int32_t m_feedSum = 0;
};

}  // namespace TTAVX1
