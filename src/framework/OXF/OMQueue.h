// A ring-buffer queue, oldest first; the event queue of every framework thread. A dynamic queue
// grows from capacity c to 2c + 1 when its last free slot is used; a fixed one of capacity c
// holds at most c - 1 elements and refuses the rest. Positions are ring indices.
#pragma once

#include <cstdint>

#include "framework/OXF/OMCollection.h"
#include "framework/OXF/OMList.h"

namespace OXF {

template <class T>
class OMQueue : public OMAbstractContainer<T> {
public:
    // A size below 1 is taken as 1.
    OMQueue(bool dynamic, std::int32_t initialSize) : dynamic_(dynamic), storage_(initialSize > 0 ? initialSize : 1) {}
    OMQueue(const OMQueue&) = delete;
    OMQueue& operator=(const OMQueue&) = delete;

    // The oldest element, removed; the null element when the queue is empty.
    T get()
    {
        if (isEmpty()) return OMAbstractContainer<T>::nullElement();
        T element = storage_.getAt(head_);
        if (++head_ >= storage_.getCapacity()) head_ = 0;
        return element;
    }

    // Both empty the list first, then append the elements from newest to oldest, or oldest to newest.
    void copyNewestFirst(OMList<T>& list) const
    {
        list.removeAll();
        if (isEmpty()) return;
        std::int32_t index = tail_;
        do {
            index = (index == 0 ? storage_.getCapacity() : index) - 1;
            list.add(storage_.getAt(index));
        } while (index != head_);
    }
    void copyOldestFirst(OMList<T>& list) const
    {
        list.removeAll();
        for (std::int32_t index = head_; index != tail_; index = following(index)) list.add(storage_.getAt(index));
    }

    // False when the queue is full (a dynamic queue never is).
    bool put(const T& element)
    {
        if (isFull()) return false;
        storage_.setAt(tail_, element);
        advanceTail();
        return true;
    }

    // Stores replace(element) in the place of every element, oldest first.
    template <class Replace>
    void replaceEach(Replace replace)
    {
        for (std::int32_t index = head_; index != tail_; index = following(index)) {
            storage_.setAt(index, replace(storage_.getAt(index)));
        }
    }

    bool isEmpty() const { return head_ == tail_; }
    std::int32_t getCount() const { return tail_ >= head_ ? tail_ - head_ : tail_ + storage_.getCapacity() - head_; }
    bool isFull() const
    {
        if (dynamic_) return false;
        return (tail_ + 1 == storage_.getCapacity() && head_ == 0) || tail_ + 1 == head_;
    }
    std::int32_t getCapacity() const { return storage_.getCapacity(); }

    const T& getCurrent(const OMPosition& position) const override
    {
        const std::int32_t index = position.index;
        const bool inRing = head_ <= tail_ ? index >= head_ && index < tail_
                                           : (index >= head_ && index < storage_.getCapacity()) || index < tail_;
        return index >= 0 && inRing ? storage_.getAt(index) : OMAbstractContainer<T>::nullElement();
    }
    void getFirst(OMPosition& position) const override { position.index = head_; }
    void getNext(OMPosition& position) const override
    {
        const std::int32_t next = following(position.index);
        position.index = next == head_ ? storage_.getCapacity() : next;
    }

private:
    std::int32_t following(std::int32_t index) const { return index + 1 >= storage_.getCapacity() ? 0 : index + 1; }

    void advanceTail()
    {
        const std::int32_t oldTail = tail_;
        const std::int32_t capacity = storage_.getCapacity();
        tail_ = oldTail + 1;
        if (oldTail >= head_) {
            if (tail_ != capacity) return;
            if (head_ > 0) {
                tail_ = 0;
            } else if (dynamic_) {
                storage_.grow(2);
            } else {
                tail_ = oldTail;
            }
        } else if (tail_ == head_) {
            if (!dynamic_) {
                tail_ = oldTail;
                return;
            }
            // Full ring: grow, then move the wrapped front part behind the old end so the
            // elements lie in order from head to tail again.
            tail_ = capacity;
            storage_.grow(2);
            for (std::int32_t index = 0; index < head_; ++index) {
                storage_.setAt(tail_, storage_.getAt(index));
                ++tail_;
            }
        }
    }

    bool dynamic_;
    std::int32_t head_ = 0;
    OMCollection<T> storage_;
    std::int32_t tail_ = 0;
};

}  // namespace OXF
