/*
 * Reads and writes one whole parameter in two forms: a flat configuration form with up to five
 * named values, and an object form with three nested ones. Both directions go through serialize(),
 * which works only on the buffers m_id and m_values; readFrom() builds the parameter from them
 * afterwards, and writeTo() fills them beforehand. m_input tells the direction, being set only
 * while reading. The id always comes first, since the catalogue type of the values depends on it.
 */
#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/TraceChannel.h"
#include "parameters/PARI/ValueHandles.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/ISerContext.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

namespace {

// The configuration dialect's names of MIN, MAX, DEFAULT, USER and TEMP, in stream order.
const char* const kConfigurationNames[] = {"Min", "Max", "Def", "Usr", "Tmp"};

// The configuration dialect is read (1) and written (2) in its own form.
constexpr int kReadingConfiguration = 1;
constexpr int kWritingConfiguration = 2;

}  // namespace

SERI::IInputStreamer& CParameter::CStreamer::readFrom(SERI::IInputStreamer& streamer)
{
    QEL_ASSERT(m_target != nullptr);
    *m_target = nullptr;
    // Values the stream does not deliver must end up null, not as leftovers of an earlier
    // parameter.
    for (auto& value : m_values) value = nullptr;
    m_id = 0;
    m_input = &streamer;
    m_accepted = false;
    IComplexType::readFrom(streamer);
    m_input = nullptr;
    // Without an accepted id the target stays null. Once the id was accepted, a parameter is made
    // even if a later value failed; it then holds what was read.
    if (m_accepted) {
        auto* parameter = new CParameter(m_id, CBlank{});
        *m_target = parameter;
        handles::store(parameter->m_min, m_values[kMin].get());
        handles::store(parameter->m_max, m_values[kMax].get());
        handles::store(parameter->m_default, m_values[kDefault].get());
        handles::store(parameter->m_user, m_values[kUser].get());
        handles::store(parameter->m_temp, m_values[kTemp].get());
    }
    // Lets go of the values, so that the streamer does not keep them alive beyond the call.
    for (auto& value : m_values) value = nullptr;
    return streamer;
}

SERI::IOutputStreamer& CParameter::CStreamer::writeTo(SERI::IOutputStreamer& streamer)
{
    QEL_ASSERT(m_target != nullptr && !m_target->isNull());
    const CParameter& parameter = *m_target->get();
    m_id = parameter.m_id;
    m_values[kMin] = handles::valueOf(parameter.m_min);
    m_values[kMax] = handles::valueOf(parameter.m_max);
    m_values[kDefault] = handles::valueOf(parameter.m_default);
    m_values[kUser] = handles::valueOf(parameter.m_user);
    m_values[kTemp] = handles::valueOf(parameter.m_temp);
    // A null input is what makes serialize() take the writing branch.
    m_input = nullptr;
    IComplexType::writeTo(streamer);
    for (auto& value : m_values) value = nullptr;
    return streamer;
}

void CParameter::CStreamer::serialize(SERI::ISerContext& context)
{
    const bool reading = m_input != nullptr;
    const int format = context.getFormat();
    // The number has to match the direction: format 1 while writing, or 2 while reading, takes the
    // object form.
    if ((reading && format == kReadingConfiguration) || (!reading && format == kWritingConfiguration)) {
        serializeConfiguration(context, reading);
    } else {
        serializeObject(context, reading);
    }
}

// Null and empty values are left out when writing, so an empty one comes back as null. A parameter
// with only DEFAULT and USER gives "ID", "Def" and "Usr"; reading that leaves the other three
// null.
void CParameter::CStreamer::serializeConfiguration(SERI::ISerContext& context, bool reading)
{
    SERI::stream(context, "ID", m_id);
    if (reading && !acceptId()) return;
    for (int i = 0; i < kValueCount; ++i) {
        const char* name = kConfigurationNames[i];
        if (reading) {
            if (!context.hasElement(name)) continue;
            // This form carries no type, so the value is created with the catalogue type before it
            // is filled.
            m_values[i] = new CVariant(static_cast<CVariant::EType>(CParamInfo::getType(m_id)));
        } else if (m_values[i].isNull() || m_values[i]->isEmpty()) {
            continue;
        }
        m_values[i]->declareAttribute(context, name);
    }
}

void CParameter::CStreamer::serializeObject(SERI::ISerContext& context, bool reading)
{
    SERI::stream(context, "PARAM_ID", m_id);
    if (reading && !acceptId()) return;
    // USER and TEMP have no place in this form: they are not written, and a parameter read from it
    // has neither. "VALUE" carries the DEFAULT.
    const struct {
        const char* name;
        int index;
    } nested[] = {{"MIN_VALUE", kMin}, {"VALUE", kDefault}, {"MAX_VALUE", kMax}};
    for (const auto& [name, index] : nested) {
        CVariant::CStreamer value(&m_values[index]);
        SERI::stream(context, name, value);
        if (reading) checkValue(m_values[index], name);
    }
}

bool CParameter::CStreamer::acceptId()
{
    // After a failed read m_id says nothing, so it is neither looked up nor reported as unknown.
    if (m_input->getState() != SERI::IStreamer::kStateGood) return false;
    if (CParamInfo::exists(m_id)) {
        m_accepted = true;
        return true;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "CParameter::CStreamer: unknown parameter id ", m_id);
    // An unknown id leaves the type of the values open; the bad state tells the caller that the
    // rest cannot be read.
    m_input->setState(SERI::IStreamer::kStateBadFormat);
    return false;
}

void CParameter::CStreamer::checkValue(MMU::CRcPtr<CVariant>& value, const char* name)
{
    if (value.isNull() || value->fits(CParamInfo::getType(m_id))) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CParameter::CStreamer: ", name,
              " of ", CParamInfo::getName(m_id), " has the wrong type ", value->getType());
    // Only this value is dropped; the stream state stays good and the parameter keeps its other
    // values.
    value = nullptr;
}

}  // namespace PARI
