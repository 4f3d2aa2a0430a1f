// Writes a bound attribute of a command into the session variable its alias names, as a
// double (bool 1.0 or 0.0); texts, byte arrays and nested objects cannot be written. The
// session's variables are created when missing. For commands that hand values back to the
// script through their aliased attributes.
#pragma once

#include <string>

#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/ISerContext.h"

namespace SERI {
class ISimpleAttribute;
}

namespace CMDI {

class ICmd;

class CAttributeToVariableStreamer : public SERI::IOutputStreamer, public SERI::ISerContext {
public:
    // The command must have a session.
    explicit CAttributeToVariableStreamer(ICmd& command) : m_command(command) {}

    // False with getError when the binding has no alias or its type cannot be written.
    bool write(SERI::ISimpleAttribute& binding);
    const std::string& getError() const { return m_error; }

    SERI::ISerContext& beginObject() override { return *this; }
    void endObject() override {}
    int getCurrentPos() override { return 0; }
    bool isOK() override { return true; }
    void flush() override {}

    void reserved() override {}
    void streamCollection(SERI::ICollectionAttribute& collection) override;
    void streamComplexAttribute(SERI::CComplexAttribute& attribute) override;
    void streamSimpleAttribute(SERI::ISimpleAttribute& attribute) override;

    CAttributeToVariableStreamer& writeChar(char value) override;
    CAttributeToVariableStreamer& writeByteArray(const BTI::CByteArray& value) override;
    CAttributeToVariableStreamer& writeBool(bool value) override;
    CAttributeToVariableStreamer& writeUChar(unsigned char value) override;
    CAttributeToVariableStreamer& writeComplexAttribute(SERI::CComplexAttribute& attribute) override;
    CAttributeToVariableStreamer& writeString(const std::string& value) override;
    CAttributeToVariableStreamer& writeDouble(double value) override;
    CAttributeToVariableStreamer& writeFloat(float value) override;
    CAttributeToVariableStreamer& writeLong(std::int32_t value) override;
    CAttributeToVariableStreamer& writeULong(std::uint32_t value) override;
    CAttributeToVariableStreamer& writeShort(std::int16_t value) override;
    CAttributeToVariableStreamer& writeUShort(std::uint16_t value) override;
    CAttributeToVariableStreamer& writeSimpleAttribute(SERI::ISimpleAttribute& attribute) override;
    CAttributeToVariableStreamer& writeCollection(SERI::ICollectionAttribute& collection) override;
    CAttributeToVariableStreamer& writeComplexType(SERI::IComplexType& object) override;
    int writeRaw(const void* data, int length) override;

private:
    CAttributeToVariableStreamer& store(double value);
    CAttributeToVariableStreamer& refuse(const char* reason);

    ICmd& m_command;
    std::string m_name;
    bool m_written = false;
    std::string m_error;
};

}  // namespace CMDI
