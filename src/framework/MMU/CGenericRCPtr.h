// A reference-counted pointer whose count lives outside the object, in a pooled
// CCountHolder shared by all pointers to the object. The last pointer deletes the object
// through its virtual destructor. Pointers to one object may be copied and released on
// different threads; one pointer object is not safe for concurrent assignment.
#pragma once

#include "framework/MMU/CCountHolder.h"
#include "framework/TCSI/Assertion.h"

namespace MMU {

template <class T>
class CGenericRCPtr {
public:
    CGenericRCPtr() : m_holder(new CCountHolder) {}
    CGenericRCPtr(T* object) : m_holder(holderFor(object)) {}
    CGenericRCPtr(const CGenericRCPtr& other) : m_holder(share(other)) {}
    ~CGenericRCPtr() { releaseHolder(); }

    CGenericRCPtr& operator=(T* object)
    {
        if (object == get()) return *this;
        CCountHolder* holder = holderFor(object);
        releaseHolder();
        m_holder = holder;
        return *this;
    }

    CGenericRCPtr& operator=(const CGenericRCPtr& other)
    {
        if (&other == this || other.get() == get()) return *this;
        CCountHolder* holder = share(other);
        releaseHolder();
        m_holder = holder;
        return *this;
    }

    T* operator->() const
    {
        QEL_ASSERT(m_holder != nullptr && m_holder->getObject() != nullptr);
        return get();
    }

    T* get() const { return m_holder ? static_cast<T*>(m_holder->getObject()) : nullptr; }
    bool isNull() const { return get() == nullptr; }

private:
    // A new holder for the object, counted once when there is one.
    static CCountHolder* holderFor(T* object)
    {
        CCountHolder* holder = new CCountHolder(object);
        if (object != nullptr) countUp(holder, object);
        return holder;
    }

    // The other's holder when it holds an object, else a new empty one.
    static CCountHolder* share(const CGenericRCPtr& other)
    {
        T* object = other.get();
        if (object == nullptr) return new CCountHolder;
        countUp(other.m_holder, object);
        return other.m_holder;
    }

    static void countUp(CCountHolder* holder, T* object)
    {
        const std::uint16_t count = holder->addRef();
        QEL_ASSERT(holder->getObject() == object && count != 0);
    }

    void releaseHolder()
    {
        if (m_holder == nullptr) return;
        T* object = get();
        if (m_holder->release()) {
            delete object;
            delete m_holder;
        }
        m_holder = nullptr;
    }

    CCountHolder* m_holder;
};

}  // namespace MMU
