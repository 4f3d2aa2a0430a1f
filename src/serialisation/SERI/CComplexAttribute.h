// One nested object as an attribute. Fixed mode streams an object the declaring object
// always holds; creating mode works on a pointer variable: it writes the object pointed
// to (or the null marker) and on reading replaces that object by one the factory creates
// from the type name read, or sets the variable to null. The variable owns its object:
// replacing or nulling it deletes the previous one.
#pragma once

#include <string>

#include "serialisation/SERI/ISerializable.h"

namespace SERI {

class IComplexType;
class IComplexTypeFactory;
class IStreamer;

class CComplexAttribute : public ISerializable {
public:
    // Whether a created object may be kept (of the class the variable holds).
    using Acceptor = bool (*)(const IComplexType& object);

    // Fixed mode; a null object is a failed check.
    CComplexAttribute(const char* name, IComplexType* object);
    // Creating mode; an object that `accepts` refuses is deleted and not kept.
    CComplexAttribute(const char* name, IComplexType** variable, IComplexTypeFactory* factory,
                      Acceptor accepts = nullptr);

    IInputStreamer& readFrom(IInputStreamer& streamer) override;
    const char* getName() const override { return m_name.c_str(); }
    IOutputStreamer& writeTo(IOutputStreamer& streamer) override;
    // Hands the attribute to the streamer's streamComplexAttribute; no streamer is a failed check.
    virtual void accept(IStreamer* streamer);

    bool hasFactory() const { return m_creating; }
    bool isNull() const { return m_creating && *m_variable == nullptr; }
    // The type name of the held object.
    const char* getTypeName() const;
    // The object to read into: the fixed object as it is, or (creating mode) a new object
    // of that type in place of the previous one; none when it cannot be made.
    IComplexType* createObject(const std::string& typeName);
    // Creating mode only (failed check otherwise): deletes the held object, sets null.
    void setNull();

private:
    IComplexType* heldObject() const;

    IComplexType* m_object = nullptr;
    IComplexType** m_variable = nullptr;
    std::string m_name;
    IComplexTypeFactory* m_factory = nullptr;
    Acceptor m_accepts = nullptr;
    bool m_creating = false;
};

}  // namespace SERI
