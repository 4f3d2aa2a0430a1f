// What a `serialize` body includes: one line per persistent field, in stream order. The
// kind of attribute follows from the field's type:
//
//     void CFoo::serialize(SERI::ISerContext& c)
//     {
//         CBase::serialize(c);
//         SERI::stream(c, "Speed", m_speed);             // int32_t, string, bool ...: mandatory value
//         SERI::streamNotMandatory(c, "LockTimeoutMs", m_lockTimeout);
//         SERI::streamOptional(c, "NewLine", m_newLine, true);  // with a default
//         SERI::stream(c, "Coeffs", m_coeffs);           // vector or deque of values
//         SERI::stream(c, "Limits", m_limits);           // an object member (fixed)
//         SERI::stream(c, "CommandLimit", m_limit, factory);   // T* (created by type name)
//         SERI::stream(c, "Lines", m_lines, factory);    // vector or list of T*
//         SERI::stream(c, "Windows", m_windows, factory);      // map of string or uint16_t to T*
//     }
//
// Each line builds the attribute class of its kind (CSimpleAttribute, CSimpleOptionalAttribute,
// CComplexAttribute, CSimpleCollection, CComplexCollection, CComplexMap) on the stack and
// hands it to the context.
#pragma once

#include <concepts>
#include <deque>
#include <type_traits>
#include <vector>

#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CComplexCollection.h"
#include "serialisation/SERI/CComplexMap.h"
#include "serialisation/SERI/CSimpleAttribute.h"
#include "serialisation/SERI/CSimpleCollection.h"
#include "serialisation/SERI/ISerContext.h"

namespace SERI {

template <class C>
concept SimpleContainer =
    (std::same_as<C, std::vector<typename C::value_type>> ||
     std::same_as<C, std::deque<typename C::value_type>>) &&
    SimpleValue<typename C::value_type>;

template <SimpleValue T>
void stream(ISerContext& context, const char* name, T& field)
{
    CSimpleAttribute<T> attribute(name, &field, true);
    context.streamSimpleAttribute(attribute);
}

template <SimpleValue T>
void streamNotMandatory(ISerContext& context, const char* name, T& field)
{
    CSimpleAttribute<T> attribute(name, &field, false);
    context.streamSimpleAttribute(attribute);
}

template <SimpleValue T, class D>
void streamOptional(ISerContext& context, const char* name, T& field, const D& defaultValue)
{
    CSimpleOptionalAttribute<T> attribute(name, &field, T(defaultValue));
    context.streamSimpleAttribute(attribute);
}

// An object the declaring object always holds.
template <class T>
    requires std::derived_from<T, IComplexType>
void stream(ISerContext& context, const char* name, T& object)
{
    CComplexAttribute attribute(name, &object);
    context.streamComplexAttribute(attribute);
}

// An object that may be absent or whose class the data chooses; the pointer owns it. A
// created object that is not a T counts as one the factory could not create.
template <class T>
    requires std::derived_from<T, IComplexType>
void stream(ISerContext& context, const char* name, T*& pointer, IComplexTypeFactory& factory)
{
    IComplexType* held = pointer;
    CComplexAttribute attribute(name, &held, &factory, +[](const IComplexType& object) {
        if constexpr (std::is_same_v<T, IComplexType>) return true;  // any object will do
        else return dynamic_cast<const T*>(&object) != nullptr;
    });
    context.streamComplexAttribute(attribute);
    pointer = dynamic_cast<T*>(held);
}

template <SimpleContainer C>
void stream(ISerContext& context, const char* name, C& container)
{
    CSimpleCollection<C> collection(name, &container);
    context.streamCollection(collection);
}

template <ComplexContainer C>
void stream(ISerContext& context, const char* name, C& container, IComplexTypeFactory& factory)
{
    CComplexCollection<C> collection(name, &container, &factory);
    context.streamCollection(collection);
}

template <ComplexMapping M>
void stream(ISerContext& context, const char* name, M& map, IComplexTypeFactory& factory)
{
    CComplexMap<M> collection(name, &map, &factory);
    context.streamCollection(collection);
}

}  // namespace SERI
