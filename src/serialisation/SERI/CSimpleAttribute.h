// The two simple-attribute templates over a variable of the declaring object:
// CSimpleAttribute<T> (name, address, mandatory flag) and CSimpleOptionalAttribute<T>
// (name, address, default value; never mandatory). Both are built on the stack of
// `serialize`; only clones made for alias binding live longer.
#pragma once

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/ISimpleAttribute.h"
#include "serialisation/SERI/StreamValue.h"

namespace SERI {

template <SimpleValue T>
class CSimpleAttribute : public ISimpleAttribute {
public:
    CSimpleAttribute(const char* name, T* variable, bool mandatory)
        : ISimpleAttribute(name), m_variable(variable), m_mandatory(mandatory)
    {
    }

    IInputStreamer& readFrom(IInputStreamer& streamer) override
    {
        QEL_ASSERT(m_variable != nullptr);
        readValue(streamer, *m_variable);
        return streamer;
    }

    IOutputStreamer& writeTo(IOutputStreamer& streamer) override
    {
        QEL_ASSERT(m_variable != nullptr);
        writeValue(streamer, *m_variable);
        return streamer;
    }

    ISimpleAttribute* clone() const override
    {
        auto* copy = new CSimpleAttribute(getName(), m_variable, m_mandatory);
        copy->setAlias(getAlias());
        return copy;
    }

    bool isMandatory() const override { return m_mandatory; }

private:
    T* m_variable;
    bool m_mandatory;
};

template <SimpleValue T>
class CSimpleOptionalAttribute : public ISimpleAttribute {
public:
    CSimpleOptionalAttribute(const char* name, T* variable, const T& defaultValue)
        : ISimpleAttribute(name), m_variable(variable), m_default(defaultValue)
    {
    }

    // The default first, then whatever the stream delivers.
    IInputStreamer& readFrom(IInputStreamer& streamer) override
    {
        QEL_ASSERT(m_variable != nullptr);
        *m_variable = m_default;
        readValue(streamer, *m_variable);
        return streamer;
    }

    IOutputStreamer& writeTo(IOutputStreamer& streamer) override
    {
        QEL_ASSERT(m_variable != nullptr);
        writeValue(streamer, *m_variable);
        return streamer;
    }

    ISimpleAttribute* clone() const override
    {
        auto* copy = new CSimpleOptionalAttribute(getName(), m_variable, m_default);
        copy->setAlias(getAlias());
        return copy;
    }

    bool isDefault() const override { return m_variable != nullptr && sameValue(*m_variable, m_default); }
    bool isMandatory() const override { return false; }

private:
    T* m_variable;
    T m_default;
};

}  // namespace SERI
