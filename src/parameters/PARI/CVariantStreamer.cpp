/*
 * Streams a variant as a type number followed by its value, with one routine for both directions.
 * readFrom keeps the stream in m_input for the duration of the base call; a set m_input tells
 * streamFields that it is reading and supplies the stream state to check.
 */
#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CVariant.h"
#include "parameters/PARI/TraceChannel.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

SERI::IInputStreamer& CVariant::CStreamer::readFrom(SERI::IInputStreamer& streamer)
{
    QEL_ASSERT(m_target != nullptr && m_target->isNull());
    m_input = &streamer;
    IComplexType::readFrom(streamer);
    m_input = nullptr;
    return streamer;
}

SERI::IOutputStreamer& CVariant::CStreamer::writeTo(SERI::IOutputStreamer& streamer)
{
    // Null selects the writing branch of streamFields.
    m_input = nullptr;
    return IComplexType::writeTo(streamer);
}

void CVariant::CStreamer::serialize(SERI::ISerContext& context)
{
    streamFields(context, m_input);
}

void CVariant::CStreamer::streamFields(SERI::ISerContext& context, SERI::IInputStreamer* input)
{
    if (input == nullptr) {
        // A missing variant is written as type Empty with no VARIANT_VALUE after it; the reading
        // branch matches this by stopping at Empty and leaving the target null.
        CVariant* value = m_target != nullptr ? m_target->get() : nullptr;
        m_type = value != nullptr ? value->getType() : Empty;
        SERI::stream(context, "VARIANT_TYPE", m_type);
        if (value != nullptr) value->declareAttribute(context, "VARIANT_VALUE");
        return;
    }
    QEL_ASSERT(m_target != nullptr && m_target->isNull());
    m_type = Empty;
    SERI::stream(context, "VARIANT_TYPE", m_type);
    if (m_type == Empty || input->getState() != SERI::IStreamer::kStateGood) return;
    // Must come before the cast to EType below: an unknown number marks the stream as badly
    // formatted and creates no variant.
    if (m_type > kLastType) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CVariant::CStreamer: unknown VARIANT_TYPE ", m_type);
        input->setState(SERI::IStreamer::kStateBadFormat);
        return;
    }
    MMU::CRcPtr<CVariant> value(new CVariant(static_cast<EType>(m_type)));
    value->declareAttribute(context, "VARIANT_VALUE");
    *m_target = value;
}

}  // namespace PARI
