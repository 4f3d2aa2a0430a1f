/*
 * Lets a script define number tables and apply them to session variables. Reading fills a
 * mapping's entries, and execute stores a pointer to the mapping in the session's
 * CValueMappingContext. CCmdMapVariableValues finds it there by name and writes the mapped value
 * to a variable, so the mapping has to execute first. The context holds plain pointers, which is
 * why a mapping removes its registration both on termination and on destruction.
 */
#include "commands/CMDI/CCmdValueMapping.h"

#include "commands/CMDI/TraceChannel.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdValueMapping* CCmdValueMapping::CValueMappingContext::getMapping(const std::string& name) const
{
    const auto found = m_mappings.find(name);
    return found == m_mappings.end() ? nullptr : found->second;
}

void CCmdValueMapping::CValueMappingContext::setMapping(CCmdValueMapping& mapping, bool add)
{
    if (add) {
        m_mappings[mapping.getMappingName()] = &mapping;
    } else {
        m_mappings.erase(mapping.getMappingName());
    }
}

void CCmdValueMapping::CValueMappingContext::forget(CCmdValueMapping& mapping)
{
    const auto found = m_mappings.find(mapping.getMappingName());
    // Another mapping may have taken over the name in the meantime; comparing the pointers keeps
    // that one registered.
    if (found != m_mappings.end() && found->second == &mapping) m_mappings.erase(found);
}

CCmdValueMapping::~CCmdValueMapping()
{
    if (getSession() == nullptr) return;
    // The members still exist while the destructor body runs, so forget can use the name for its
    // lookup.
    if (auto* mappings = getSession()->findContext<CValueMappingContext>()) mappings->forget(*this);
}

SERI::IInputStreamer& CCmdValueMapping::readFrom(SERI::IInputStreamer& streamer)
{
    // Clearing first keeps entries of an earlier read from mixing with the new ones. The flag
    // tells streamEntries the direction, since serialize serves both reading and writing.
    m_entries.clear();
    m_reading = true;
    ICmd::readFrom(streamer);
    m_reading = false;
    return streamer;
}

void CCmdValueMapping::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
    SERI::stream(context, "Type", m_type);
    streamEntries(context);
}

void CCmdValueMapping::streamEntries(SERI::ISerContext& context)
{
    if (!m_reading) {
        std::int32_t size = static_cast<std::int32_t>(m_entries.size());
        SERI::stream(context, "Size", size);
        for (const auto& [entryKey, entryValue] : m_entries) {
            // Map keys are const, while stream takes variables it can also read into, hence the
            // copies.
            double key = entryKey;
            double value = entryValue;
            SERI::stream(context, "Key", key);
            SERI::stream(context, "Value", value);
        }
        return;
    }
    std::int32_t size = 0;
    SERI::stream(context, "Size", size);
    // A size of 12000 is cut to 10000; a negative size passes through and the loop below does not
    // run.
    if (size > maxEntries) {
        QEL_TRACE(CMDI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, getClassName(),
                  ": more entries than ", maxEntries, ": ", size);
        size = maxEntries;
    }
    // The XML reader tells when the pairs run out: the first missing key is reported (the
    // script does not load) and no further pair is looked for.
    const bool xml = context.getFormat() == 1;
    for (std::int32_t i = 0; i < size; ++i) {
        const bool last = xml && !context.hasElement("Key");
        double key = 0.0;
        double value = 0.0;
        SERI::stream(context, "Key", key);
        // With Size 3 but two pairs in XML, the third round has no key: the stream call above
        // reports it, and leaving here keeps a false entry from 0 to 0 out of the table.
        if (last) break;
        SERI::stream(context, "Value", value);
        m_entries[key] = value;
    }
}

CCmdValueMapping::CValueMappingContext& CCmdValueMapping::context() const
{
    // Needs a session, so execute and doTerminate do too; the destructor checks for one itself.
    return getSession()->getContext<CValueMappingContext>();
}

void CCmdValueMapping::execute()
{
    context().setMapping(*this, true);
    notifySuccessful();
}

void CCmdValueMapping::doTerminate()
{
    context().setMapping(*this, false);
}

bool CCmdValueMapping::mapValue(double key, double& value) const
{
    // Keys compare without tolerance: 0.1 + 0.2 does not find an entry for 0.3. On a miss, value
    // keeps what it held.
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) return false;
    value = found->second;
    return true;
}

void CCmdMapVariableValues::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "MappingName", m_mappingName);
    SERI::stream(context, "Variable1", m_variable1);
    SERI::stream(context, "Variable2", m_variable2);
}

void CCmdMapVariableValues::execute()
{
    auto* mappings = getSession()->findContext<CCmdValueMapping::CValueMappingContext>();
    const CCmdValueMapping* mapping = mappings != nullptr ? mappings->getMapping(m_mappingName) : nullptr;
    if (mapping == nullptr) return failWith("MappingName: " + m_mappingName + " is not set!");
    CCmdSession::CVariableContext* variables = getSession()->getVariableContext(true);
    double key = 0.0;
    double value = 0.0;
    if (!variables->getVariable(m_variable1, key)) return failWith("Variable1: " + m_variable1 + " not found!");
    if (!mapping->mapValue(key, value)) return failWith("Could not map value!");
    // Reached only after every lookup has succeeded, so a failure leaves Variable2 unchanged. Both
    // names may be the same, as the key was copied out before.
    variables->setVariable(m_variable2, value);
    notifySuccessful();
}

}  // namespace CMDI
