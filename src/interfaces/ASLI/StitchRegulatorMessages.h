// The stitch regulator's messages: the run control's start and stop requests and their
// answers by serial number, the sensor foot's stitch-length range (kept as the latest
// message), a stitch length that the regulator ignores, and its fabric-too-fast warning.
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace ASLI {

class CMsgASLSew : public MSGI::TMessage<CMsgASLSew> {
    QEL_MESSAGE(CMsgASLSew);

    // The codes of Command.
    static constexpr std::int32_t kStop = 0;
    static constexpr std::int32_t kStartByFootControl = 1;
    static constexpr std::int32_t kStartByStartStopUnit = 2;
    static constexpr std::int32_t kStopPresserFootRaised = 3;

    CMsgASLSew() = default;
    explicit CMsgASLSew(std::int32_t command) : m_command(command) {}
    std::int32_t getCommand() const { return m_command; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Command", m_command); }

private:
    std::int32_t m_command = 0;
};

// Answers the CMsgASLSew whose serial number is Id: Result kDone when the request was carried
// out, kNotDone when it could not be (regulation could not start).
class CMsgASLSewResult : public MSGI::TMessage<CMsgASLSewResult> {
    QEL_MESSAGE(CMsgASLSewResult);

    static constexpr std::int32_t kNotDone = 0;
    static constexpr std::int32_t kDone = 1;

    CMsgASLSewResult() = default;
    CMsgASLSewResult(std::int32_t result, std::int32_t id) : m_result(result), m_id(id) {}
    std::int32_t getResult() const { return m_result; }
    std::int32_t getId() const { return m_id; }
    // Whether this is the answer "done" to the request with that serial number.
    bool isDoneFor(std::uint32_t request) const { return static_cast<std::uint32_t>(m_id) == request && m_result == kDone; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Result", m_result);
        SERI::stream(c, "Id", m_id);
    }

private:
    std::int32_t m_result = 0;
    std::int32_t m_id = 0;
};

// The stitch lengths the sensor foot supports and its resolution; the last one sent is kept.
class CMsgASLRange : public MSGI::TMessage<CMsgASLRange> {
    QEL_MESSAGE(CMsgASLRange);

    CMsgASLRange() = default;
    CMsgASLRange(std::uint32_t stitchLengthMin, std::uint32_t stitchLengthMax, float stitchLengthResolution)
        : m_stitchLengthMin(stitchLengthMin), m_stitchLengthMax(stitchLengthMax), m_stitchLengthResolution(stitchLengthResolution)
    {
    }
    std::uint32_t getStitchLengthMin() const { return m_stitchLengthMin; }
    std::uint32_t getStitchLengthMax() const { return m_stitchLengthMax; }
    float getStitchLengthResolution() const { return m_stitchLengthResolution; }
    void serialize(SERI::ISerContext& c) override;
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    // The last range message sent; empty before the first.
    static MMU::CRcPtrConst<CMsgASLRange> getLastMessage() { return lastCache().get(); }

private:
    static MSGI::TLastMessageCache<CMsgASLRange>& lastCache();

    std::uint32_t m_stitchLengthMin = 0;
    std::uint32_t m_stitchLengthMax = 0;
    float m_stitchLengthResolution = 0.0F;
};

// Received and ignored by the stitch regulator.
class CMsgASLSetStitchLength : public MSGI::TMessage<CMsgASLSetStitchLength> {
    QEL_MESSAGE(CMsgASLSetStitchLength);

    CMsgASLSetStitchLength() = default;
    explicit CMsgASLSetStitchLength(std::uint32_t stitchLength) : m_stitchLength(stitchLength) {}
    std::uint32_t getStitchLength() const { return m_stitchLength; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "StitchLength", m_stitchLength); }

private:
    std::uint32_t m_stitchLength = 0;
};

class CMsgASLFabricMovedTooFast : public MSGI::TMessage<CMsgASLFabricMovedTooFast> {
    QEL_MESSAGE(CMsgASLFabricMovedTooFast);
};

}  // namespace ASLI
