/*
 * Ties one nested object to the streamers, held either by a fixed pointer or by a variable whose
 * object can be replaced. heldObject() hides that difference from reading, writing and type
 * naming, which all need an object to be there. A null variable therefore calls for the isNull()
 * test before writing and for createObject() before readFrom().
 */
#include "serialisation/SERI/CComplexAttribute.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"
#include "serialisation/SERI/IStreamer.h"

namespace SERI {

CComplexAttribute::CComplexAttribute(const char* name, IComplexType* object)
    : m_object(object), m_name(name)
{
    QEL_ASSERT(object != nullptr);
}

CComplexAttribute::CComplexAttribute(const char* name, IComplexType** variable,
                                     IComplexTypeFactory* factory, Acceptor accepts)
    : m_variable(variable), m_name(name), m_factory(factory), m_accepts(accepts), m_creating(true)
{
    QEL_ASSERT(variable != nullptr);
    QEL_ASSERT(factory != nullptr);
}

IComplexType* CComplexAttribute::heldObject() const
{
    return m_creating ? *m_variable : m_object;
}

IInputStreamer& CComplexAttribute::readFrom(IInputStreamer& streamer)
{
    IComplexType* object = heldObject();
    QEL_ASSERT(object != nullptr);
    return object->readFrom(streamer);
}

IOutputStreamer& CComplexAttribute::writeTo(IOutputStreamer& streamer)
{
    IComplexType* object = heldObject();
    QEL_ASSERT(object != nullptr);
    return object->writeTo(streamer);
}

void CComplexAttribute::accept(IStreamer* streamer)
{
    QEL_ASSERT(streamer != nullptr);
    streamer->streamComplexAttribute(*this);
}

const char* CComplexAttribute::getTypeName() const
{
    IComplexType* object = heldObject();
    QEL_ASSERT(object != nullptr);
    return object->getName();
}

IComplexType* CComplexAttribute::createObject(const std::string& typeName)
{
    if (!m_creating) return m_object;
    // The old object goes before the new one is made, so a type the factory cannot create leaves
    // the variable null, not with its former object.
    delete *m_variable;
    *m_variable = nullptr;
    IComplexType* created = m_factory->create(typeName);
    if (created != nullptr && m_accepts != nullptr && !m_accepts(*created)) {
        // The variable never receives a refused object, so it has to be deleted here.
        delete created;
        created = nullptr;
    }
    *m_variable = created;
    return created;
}

void CComplexAttribute::setNull()
{
    QEL_ASSERT(m_creating);
    delete *m_variable;
    *m_variable = nullptr;
}

}  // namespace SERI
