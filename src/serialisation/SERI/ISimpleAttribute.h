// A named attribute over one value held in a variable of the declaring object. The name
// is not copied (the declaring code passes a literal); the alias names a script session
// variable bound to the attribute.
#pragma once

#include <string>

#include "serialisation/SERI/ISerializable.h"

namespace SERI {

class IStreamer;

class ISimpleAttribute : public ISerializable {
public:
    explicit ISimpleAttribute(const char* name) : m_name(name) {}

    const char* getName() const override { return m_name; }
    // Hands the attribute to the streamer's streamSimpleAttribute; no streamer is a failed check.
    virtual void accept(IStreamer* streamer);
    // A new attribute of the same class over the same variable, or none.
    virtual ISimpleAttribute* clone() const;
    // Whether the variable holds the attribute's default value.
    virtual bool isDefault() const;
    virtual bool isMandatory() const = 0;

    const std::string& getAlias() const { return m_alias; }
    void setAlias(const std::string& alias) { m_alias = alias; }

private:
    std::string m_alias;
    const char* m_name;
};

}  // namespace SERI
