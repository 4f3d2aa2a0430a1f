// One parameter of an expression, an entry of its "Attributes": a type word and a value, both
// stored as text, with three typed readings. Which type words a reading accepts:
//
//     Float            "Float"                        the number at the start of the text, else 0.0
//     Text             "String", "Text", "Reference"  the text as it is
//     UnsignedInteger  "UnsignedInteger"              the signed 32-bit integer at the start of
//                                                     the text taken as unsigned (-1 gives
//                                                     4294967295), else 0
//
// Type words compare exactly. Expressions read their attributes through CExpression, which
// reports a missing attribute or a type word that does not fit the reading.
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/SERI/IComplexType.h"

namespace PFE {

class CAttribute : public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "Attribute";

    enum class Reading { Float, Text, UnsignedInteger };

    CAttribute() = default;
    CAttribute(std::string type, std::string value) : m_type(std::move(type)), m_value(std::move(value)) {}

    const char* getName() const override { return kTypeName; }
    // "Type", then "Value", both mandatory.
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    const std::string& getType() const { return m_type; }
    const std::string& getText() const { return m_value; }
    // Whether the reading accepts the type word.
    bool fits(Reading reading) const;
    // The word a reading is named by in messages: "Float", "Text" or "UnsignedInteger".
    static const char* readingName(Reading reading);

    // The readings, whatever the type word is.
    double getFloat() const;
    const std::string& getString() const { return m_value; }
    std::uint32_t getUnsignedInteger() const;

    // The line of the namespace file that holds the attribute; 0 for one made in code.
    std::int32_t getLine() const { return m_line; }
    void setLine(std::int32_t line) { m_line = line; }

private:
    std::uint16_t m_objectId = 1;
    std::int32_t m_line = 0;
    std::string m_type;
    std::string m_value;
};

}  // namespace PFE
