// A binary min-heap of pointers ordered by due time (getDueTime(), unsigned 32-bit), 1-based;
// the timer manager keeps its pending timeouts in it. A heap made for n elements holds n.
// Iteration visits the array order (positions 1 to count), not the due-time order.
#pragma once

#include <cstdint>

#include "framework/OXF/OMAbstractContainer.h"

namespace OXF {

// Writes the heap's overflow text to the framework's error output.
void reportHeapOverflow();

template <class T>
class OMHeap : public OMAbstractContainer<T*> {
public:
    explicit OMHeap(std::int32_t capacity)
        : size_((capacity > 0 ? capacity : 0) + 1), elements_(new T*[size_]())
    {
    }
    ~OMHeap() override { delete[] elements_; }
    OMHeap(const OMHeap&) = delete;
    OMHeap& operator=(const OMHeap&) = delete;

    // False, after reporting the overflow, when the heap is full.
    bool add(T* element)
    {
        if (count_ + 1 >= size_) {
            reportHeapOverflow();
            return false;
        }
        ++count_;
        elements_[count_] = element;
        siftUp(count_);
        return true;
    }

    // The element with the smallest due time (null when empty).
    T* top() const { return count_ > 0 ? elements_[1] : nullptr; }

    void pop()
    {
        if (count_ == 0) return;
        elements_[1] = elements_[count_];
        elements_[count_--] = nullptr;
        if (count_ > 0) siftDown(1);
    }

    // Takes out the first element equal to the probe (operator== of T); null when none.
    T* remove(const T* probe)
    {
        for (std::int32_t index = 1; index <= count_; ++index) {
            T* found = elements_[index];
            if (!(*found == *probe)) continue;
            elements_[index] = elements_[count_];
            elements_[count_--] = nullptr;
            if (index <= count_) {
                if (index == 1 || elements_[index / 2]->getDueTime() < elements_[index]->getDueTime()) {
                    siftDown(index);
                } else {
                    siftUp(index);
                }
            }
            return found;
        }
        return nullptr;
    }

    bool isEmpty() const { return count_ == 0; }
    std::int32_t getCount() const { return count_; }
    std::int32_t getSize() const { return size_; }

    T* const& getCurrent(const OMPosition& position) const override
    {
        const std::int32_t index = position.index;
        return index >= 1 && index <= count_ ? elements_[index] : OMAbstractContainer<T*>::nullElement();
    }
    void getFirst(OMPosition& position) const override { position.index = 1; }
    void getNext(OMPosition& position) const override { ++position.index; }

private:
    void siftUp(std::int32_t index)
    {
        T* element = elements_[index];
        while (index > 1 && elements_[index / 2]->getDueTime() > element->getDueTime()) {
            elements_[index] = elements_[index / 2];
            index /= 2;
        }
        elements_[index] = element;
    }

    void siftDown(std::int32_t index)
    {
        T* element = elements_[index];
        for (;;) {
            std::int32_t child = 2 * index;
            if (child > count_) break;
            if (child + 1 <= count_ && elements_[child]->getDueTime() > elements_[child + 1]->getDueTime()) ++child;
            if (!(elements_[child]->getDueTime() < element->getDueTime())) break;
            elements_[index] = elements_[child];
            index = child;
        }
        elements_[index] = element;
    }

    std::int32_t count_ = 0;
    std::int32_t size_;
    T** elements_;
};

}  // namespace OXF
