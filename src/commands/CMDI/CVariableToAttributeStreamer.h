// Fills a bound attribute of a command from a session variable before each execution: the
// attribute reads the variable's double through this streamer, converted to its own type
// (bool: not 0.0; integers: truncated toward zero and cut to their width; float: nearest).
// Texts, byte arrays and nested objects cannot be bound; their binding fails with a reason.
#pragma once

#include <string>

#include "commands/CMDI/CCmdSession.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/ISerContext.h"

namespace SERI {
class ISimpleAttribute;
}

namespace CMDI {

class CVariableToAttributeStreamer : public SERI::IInputStreamer, public SERI::ISerContext {
public:
    // The variables may be missing (then every binding fails).
    explicit CVariableToAttributeStreamer(CCmdSession::CVariableContext* variables) : m_variables(variables) {}

    // Sets the attribute from the variable its alias names; false with getError otherwise.
    bool bind(SERI::ISimpleAttribute& binding);
    const std::string& getError() const { return m_error; }

    SERI::ISerContext& beginObject() override { return *this; }
    void endObject() override {}
    int getCurrentPos() override { return 0; }
    bool isOK() override { return true; }

    void reserved() override {}
    void streamCollection(SERI::ICollectionAttribute& collection) override;
    void streamComplexAttribute(SERI::CComplexAttribute& attribute) override;
    void streamSimpleAttribute(SERI::ISimpleAttribute& attribute) override;

    CVariableToAttributeStreamer& readChar(char& value) override;
    CVariableToAttributeStreamer& readByteArray(BTI::CByteArray& value) override;
    CVariableToAttributeStreamer& readFloat(float& value) override;
    CVariableToAttributeStreamer& readUShort(std::uint16_t& value) override;
    CVariableToAttributeStreamer& readULong(std::uint32_t& value) override;
    CVariableToAttributeStreamer& readString(std::string& value) override;
    CVariableToAttributeStreamer& readShort(std::int16_t& value) override;
    CVariableToAttributeStreamer& readLong(std::int32_t& value) override;
    CVariableToAttributeStreamer& readDouble(double& value) override;
    CVariableToAttributeStreamer& readUChar(unsigned char& value) override;
    CVariableToAttributeStreamer& readBool(bool& value) override;
    CVariableToAttributeStreamer& readComplexAttribute(SERI::CComplexAttribute& attribute) override;
    CVariableToAttributeStreamer& readCollection(SERI::ICollectionAttribute& collection) override;
    CVariableToAttributeStreamer& readSimpleAttribute(SERI::ISimpleAttribute& attribute) override;
    CVariableToAttributeStreamer& readComplexType(SERI::IComplexType& object) override;
    int readRaw(void* buffer, int length) override;

private:
    CVariableToAttributeStreamer& refuse(const char* reason);
    CVariableToAttributeStreamer& take() { m_bound = true; return *this; }

    CCmdSession::CVariableContext* m_variables;
    double m_value = 0.0;
    bool m_bound = false;
    std::string m_error;
};

}  // namespace CMDI
