// The state objects of a statechart whose behaviour lives in its owner (see OMStateOf.h),
// built from a table of (state, parent, composite) and reached by number, with the one
// transition the small statecharts need: leave a state, run the action, and enter
// the target, its inactive ancestors without their defaults and the target itself by default.
//
//     TStateTree<CFoo> states(*this, {{kRoot, -1, true}, {kIdle, kRoot, false}, ...});
//     setRootState(&states.root());
//     return states.transit(kIdle, kBusy, [&] { send(); });
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"

namespace OXF {

template <class Owner>
class TStateTree {
public:
    struct Node {
        int id;
        int parent;  // -1 for the root
        bool composite;
    };

    // Parents come before their children; the first node is the root.
    TStateTree(Owner& owner, std::initializer_list<Node> nodes)
    {
        int count = 0;
        for (const Node& node : nodes) count = std::max(count, node.id + 1);
        m_states.resize(static_cast<std::size_t>(count));
        m_parents.assign(static_cast<std::size_t>(count), -1);
        for (const Node& node : nodes) {
            if (node.parent < 0) {
                auto root = std::make_unique<OMComponentStateOf<Owner>>(owner, node.id);
                m_root = root.get();
                m_states[node.id] = std::move(root);
                continue;
            }
            QEL_ASSERT(m_root != nullptr && m_states[node.parent] != nullptr);
            m_parents[node.id] = node.parent;
            OMState* parent = m_states[node.parent].get();
            if (node.composite) {
                m_states[node.id] = std::make_unique<OMOrStateOf<Owner>>(owner, node.id, parent);
            } else {
                m_states[node.id] = std::make_unique<OMLeafStateOf<Owner>>(owner, node.id, parent, m_root);
            }
        }
    }

    OMComponentState& root() { return *m_root; }
    OMState& state(int id) { return *m_states[id]; }
    bool isIn(int id) const { return m_states[id]->isIn(); }
    int parentOf(int id) const { return m_parents[id]; }

    // Enters the inactive ancestors of the target without their defaults, then the target by
    // default.
    int enter(int target)
    {
        std::vector<int> chain;
        for (int up = m_parents[target]; up >= 0 && !m_states[up]->isIn(); up = m_parents[up]) chain.push_back(up);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) m_states[*it]->enterState();
        m_states[target]->enterDefault();
        return 1;
    }
    template <class Action>
    int transit(int exit, int target, Action action)
    {
        m_states[exit]->exitState();
        action();
        return enter(target);
    }
    int transit(int exit, int target)
    {
        return transit(exit, target, [] {});
    }

private:
    std::vector<std::unique_ptr<OMState>> m_states;
    std::vector<int> m_parents;
    OMComponentStateOf<Owner>* m_root = nullptr;
};

}  // namespace OXF
