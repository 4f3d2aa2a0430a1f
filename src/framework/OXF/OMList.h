// A singly linked list that keeps insertion order; the framework keeps events, threads, time
// requests and handles in it. Positions are nodes.
#pragma once

#include <cstdint>

#include "framework/OXF/OMAbstractContainer.h"

namespace OXF {

template <class T>
class OMList : public OMAbstractContainer<T> {
public:
    OMList() = default;
    OMList(const OMList& other) { copy(other); }
    OMList& operator=(const OMList& other)
    {
        copy(other);
        return *this;
    }
    ~OMList() override { removeAll(); }

    void add(const T& element)
    {
        Node* node = new Node{element, nullptr};
        if (last_) {
            last_->next = node;
        } else {
            first_ = node;
        }
        last_ = node;
        ++count_;
    }

    // Unlinks the first node holding an equal element, if any.
    void remove(const T& element)
    {
        Node* previous = nullptr;
        for (Node* node = first_; node; previous = node, node = node->next) {
            if (!(node->element == element)) continue;
            (previous ? previous->next : first_) = node->next;
            if (last_ == node) last_ = previous;
            delete node;
            --count_;
            return;
        }
    }

    void removeFirst() { removeFirstIfAny(); }
    // True when there was a first node to remove.
    bool removeFirstIfAny()
    {
        if (!first_) return false;
        Node* node = first_;
        first_ = node->next;
        if (!first_) last_ = nullptr;
        delete node;
        --count_;
        return true;
    }
    void removeAll()
    {
        while (removeFirstIfAny()) {
        }
    }

    bool isEmpty() const { return count_ == 0; }
    std::int32_t getCount() const { return count_; }
    bool contains(const T& element) const
    {
        for (const Node* node = first_; node; node = node->next) {
            if (node->element == element) return true;
        }
        return false;
    }
    // The element at the index, or the null element past the end.
    const T& getAt(std::int32_t index) const
    {
        const Node* node = first_;
        for (std::int32_t i = 0; node && i < index; ++i) node = node->next;
        return index >= 0 && node ? node->element : OMAbstractContainer<T>::nullElement();
    }

    // Empties this list and appends the other's elements in order; nothing when both are the
    // same list.
    void copy(const OMList& other)
    {
        if (&other == this || (first_ && first_ == other.first_)) return;
        removeAll();
        for (const Node* node = other.first_; node; node = node->next) add(node->element);
    }

    const T& getCurrent(const OMPosition& position) const override
    {
        const Node* node = static_cast<const Node*>(position.node);
        return node ? node->element : OMAbstractContainer<T>::nullElement();
    }
    void getFirst(OMPosition& position) const override { position.node = first_; }
    void getNext(OMPosition& position) const override
    {
        if (position.node) position.node = static_cast<const Node*>(position.node)->next;
    }
    virtual void getLast(OMPosition& position) const { position.node = last_; }

private:
    struct Node {
        T element;
        Node* next;
    };

    std::int32_t count_ = 0;
    Node* first_ = nullptr;
    Node* last_ = nullptr;
};

}  // namespace OXF
