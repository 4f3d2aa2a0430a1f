// The iteration protocol every framework container shares, and the iterator that walks it.
// A position means what its container chooses (an index or a node); the element at a position
// that holds none is the container's null element (value-initialised, so null for pointers).
#pragma once

#include <cstdint>

namespace OXF {

struct OMPosition {
    std::int32_t index = 0;
    const void* node = nullptr;
};

template <class T>
class OMAbstractContainer {
public:
    virtual ~OMAbstractContainer() = default;

    virtual const T& getCurrent(const OMPosition& position) const = 0;
    virtual void getFirst(OMPosition& position) const = 0;
    virtual void getNext(OMPosition& position) const = 0;

    static const T& nullElement()
    {
        static const T element{};
        return element;
    }
};

// Walks a container: a loop over a container of pointers ends when the current value is null.
template <class T>
class ContainerIterator {
public:
    ContainerIterator() = default;
    explicit ContainerIterator(const OMAbstractContainer<T>& container) { reset(container); }

    void reset(const OMAbstractContainer<T>& container)
    {
        container_ = &container;
        position_ = OMPosition{};
        container.getFirst(position_);
    }
    // Drops the container; the iterator then reads the null element.
    void clear() { container_ = nullptr; }

    const T& operator*() const
    {
        return container_ ? container_->getCurrent(position_) : OMAbstractContainer<T>::nullElement();
    }
    ContainerIterator& operator++()
    {
        if (container_) container_->getNext(position_);
        return *this;
    }
    ContainerIterator operator++(int)
    {
        ContainerIterator before = *this;
        ++*this;
        return before;
    }

private:
    const OMAbstractContainer<T>* container_ = nullptr;
    OMPosition position_;
};

}  // namespace OXF
