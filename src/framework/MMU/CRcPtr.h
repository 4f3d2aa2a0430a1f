// Intrusive reference-counted pointers: the object keeps its own count and provides
// addRef and release (release deletes the object at zero). CRcPtrConst points at a const
// object. Pointers to one object may be copied and released on different threads.
#pragma once

#include <type_traits>

#include "framework/TCSI/Assertion.h"

namespace MMU {

template <class P>
class CRcPtrBase {
public:
    CRcPtrBase() = default;
    CRcPtrBase(P* object) : m_object(object) { addRef(m_object); }
    CRcPtrBase(const CRcPtrBase& other) : m_object(other.m_object) { addRef(m_object); }
    ~CRcPtrBase() { release(m_object); m_object = nullptr; }

    CRcPtrBase& operator=(P* object)
    {
        if (object == m_object) return *this;
        addRef(object);
        P* old = m_object;
        m_object = object;
        release(old);
        return *this;
    }

    CRcPtrBase& operator=(const CRcPtrBase& other)
    {
        if (&other == this) return *this;
        return *this = other.m_object;
    }

    P* operator->() const
    {
        QEL_ASSERT(m_object != nullptr);
        return m_object;
    }

    P* get() const { return m_object; }
    bool isNull() const { return m_object == nullptr; }

private:
    using Mutable = std::remove_const_t<P>;
    static void addRef(P* object)
    {
        if (object != nullptr) const_cast<Mutable*>(object)->addRef();
    }
    static void release(P* object)
    {
        if (object != nullptr) const_cast<Mutable*>(object)->release();
    }

    P* m_object = nullptr;
};

template <class T>
class CRcPtr : public CRcPtrBase<T> {
public:
    using CRcPtrBase<T>::CRcPtrBase;
    using CRcPtrBase<T>::operator=;
};

template <class T>
class CRcPtrConst : public CRcPtrBase<const T> {
public:
    using CRcPtrBase<const T>::CRcPtrBase;
    using CRcPtrBase<const T>::operator=;
};

}  // namespace MMU
