// An ordered map on an AVL tree that accepts equal keys: iteration runs in ascending key order,
// and an item added with a key already present comes before the items of that key. The framework
// keeps its cores by number in it. Positions are items.
#pragma once

#include <algorithm>
#include <cstdint>

#include "framework/OXF/OMAbstractContainer.h"

namespace OXF {

template <class Key, class T>
class OMMap : public OMAbstractContainer<T> {
public:
    struct Item {
        T value;
        Key key;
        Item* right = nullptr;  // greater keys
        Item* parent = nullptr;
        std::int32_t height = 1;
        Item* left = nullptr;  // smaller or equal keys

        Item(const Key& itemKey, const T& itemValue) : value(itemValue), key(itemKey) {}
        ~Item()
        {
            delete left;
            delete right;
        }
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
    };

    OMMap() = default;
    OMMap(const OMMap&) = delete;
    OMMap& operator=(const OMMap&) = delete;
    ~OMMap() override { removeAll(); }

    void add(const Key& key, const T& value)
    {
        Item* item = new Item(key, value);
        Item* parent = nullptr;
        for (Item* node = root_; node;) {
            parent = node;
            node = node->key < key ? node->right : node->left;
        }
        item->parent = parent;
        if (!parent) {
            root_ = item;
        } else if (parent->key < key) {
            parent->right = item;
        } else {
            parent->left = item;
        }
        ++count_;
        retrace(parent);
    }

    // The value of the first item with the key met from the root; the null element when none.
    const T& lookup(const Key& key) const
    {
        const Item* item = find(key);
        return item ? item->value : OMAbstractContainer<T>::nullElement();
    }

    // Removes the item that lookup finds.
    void removeKey(const Key& key)
    {
        Item* item = find(key);
        if (item) unlink(item);
    }

    void removeAll()
    {
        delete root_;
        root_ = nullptr;
        count_ = 0;
    }

    std::int32_t getCount() const { return count_; }
    const Item* getRoot() const { return root_; }

    const T& getCurrent(const OMPosition& position) const override
    {
        const Item* item = static_cast<const Item*>(position.node);
        return item ? item->value : OMAbstractContainer<T>::nullElement();
    }
    void getFirst(OMPosition& position) const override { position.node = root_ ? leftmost(root_) : nullptr; }
    void getNext(OMPosition& position) const override
    {
        const Item* item = static_cast<const Item*>(position.node);
        if (!item) return;
        if (item->right) {
            position.node = leftmost(item->right);
            return;
        }
        while (item->parent && item->parent->right == item) item = item->parent;
        position.node = item->parent;
    }

private:
    static std::int32_t heightOf(const Item* item) { return item ? item->height : 0; }
    static void updateHeight(Item* item) { item->height = 1 + std::max(heightOf(item->left), heightOf(item->right)); }
    static const Item* leftmost(const Item* item)
    {
        while (item->left) item = item->left;
        return item;
    }

    Item* find(const Key& key) const
    {
        Item* item = root_;
        while (item) {
            if (key < item->key) {
                item = item->left;
            } else if (item->key < key) {
                item = item->right;
            } else {
                return item;
            }
        }
        return nullptr;
    }

    void replaceChild(Item* parent, Item* oldChild, Item* newChild)
    {
        if (!parent) {
            root_ = newChild;
        } else if (parent->left == oldChild) {
            parent->left = newChild;
        } else {
            parent->right = newChild;
        }
        if (newChild) newChild->parent = parent;
    }

    // Lifts item's child on the `up` side into item's place; item becomes that child's child on
    // the `down` side. Returns the lifted child.
    Item* rotate(Item* item, Item* Item::*up, Item* Item::*down)
    {
        Item* pivot = item->*up;
        item->*up = pivot->*down;
        if (pivot->*down) (pivot->*down)->parent = item;
        replaceChild(item->parent, item, pivot);
        pivot->*down = item;
        item->parent = pivot;
        updateHeight(item);
        updateHeight(pivot);
        return pivot;
    }
    Item* rotateLeft(Item* item) { return rotate(item, &Item::right, &Item::left); }
    Item* rotateRight(Item* item) { return rotate(item, &Item::left, &Item::right); }

    // Restores the balance of the subtree at item; returns its new top.
    Item* rebalance(Item* item)
    {
        const std::int32_t balance = heightOf(item->left) - heightOf(item->right);
        if (balance > 1) {
            if (heightOf(item->left->left) < heightOf(item->left->right)) rotateLeft(item->left);
            return rotateRight(item);
        }
        if (balance < -1) {
            if (heightOf(item->right->right) < heightOf(item->right->left)) rotateRight(item->right);
            return rotateLeft(item);
        }
        updateHeight(item);
        return item;
    }

    void retrace(Item* from)
    {
        for (Item* item = from; item; item = rebalance(item)->parent) {
        }
    }

    void unlink(Item* item)
    {
        Item* retraceFrom = nullptr;
        if (!item->left || !item->right) {
            retraceFrom = item->parent;
            replaceChild(item->parent, item, item->left ? item->left : item->right);
        } else {
            // The in-order successor takes the item's place (and height).
            Item* successor = item->right;
            while (successor->left) successor = successor->left;
            if (successor->parent == item) {
                retraceFrom = successor;
            } else {
                retraceFrom = successor->parent;
                replaceChild(successor->parent, successor, successor->right);
                successor->right = item->right;
                successor->right->parent = successor;
            }
            successor->left = item->left;
            successor->left->parent = successor;
            replaceChild(item->parent, item, successor);
            successor->height = item->height;
        }
        item->left = item->right = nullptr;
        delete item;
        --count_;
        retrace(retraceFrom);
    }

    std::int32_t count_ = 0;
    Item* root_ = nullptr;
};

}  // namespace OXF
