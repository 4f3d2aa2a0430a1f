// Statecharts written as tables, the way a statechart is told: the state tree as (state,
// parent) rows, the entry and exit actions by state, and one row a transition (source state,
// trigger, guard, actions, target). OMStatechartTable indexes the rows once per class, by state
// and event id, so that an event finds the rows it may take at one look; OMStatechart builds a
// reactive object's state objects from it and takes every event offered to them from the rows,
// over the framework's own events, timeouts and completion steps:
//
//   struct CLamp::CChart : OXF::OMChartOf<CLamp, CChart> {
//       static constexpr OXF::OMStateNode states[] = {{kRoot}, {kOff, kRoot}, {kOn, kRoot}};
//       static constexpr OXF::OMStateActions<S> actions[] = {
//           // state  entry             exit
//           {kOn,     &S::scheduleOff,  &S::cancelOff},
//       };
//       static constexpr OXF::OMTransition<S> transitions[] = {
//           // source  trigger                guard  actions          target
//           {kOff,     evLampSwitch::eventId, {},    &S::countSwitch, kOn},
//           {kOn,      evLampSwitch::eventId, {},    {},              kOff},
//           {kOn,      &S::m_offTimeout,      {},    {},              kOff},
//       };
//   };
//   CLamp::CLamp()  // CLamp : OXF::OMTableReactive<CLamp> (OMTableReactive.h)
//   {
//       makeChart(CChart::table());
//       startBehavior();
//   }
//
// The rules, which are those of the statecharts the framework runs:
// - The first state listed is the root; parents come before their children; a composite's
//   default is its first child listed unless rows with the trigger OMDefault say otherwise
//   (their guards choose, their actions run before the target is entered).
// - An event goes to the active leaf first: the rows of a state are tried in the order listed,
//   and the first whose trigger matches and whose guard holds is taken; when none is, the
//   parent is asked, up to the root. An event nobody takes is not consumed.
// - A trigger is one to three event ids ("evA, evB or evC"), the timeout that a member of the
//   owner holds, or OMCompletion: taken as soon as the state is entered (the state's null
//   configuration is counted on entry and exit, and the framework's null steps take it).
// - A transition leaves the active sub-state of the least common ancestor of source and
//   target (exit actions from the inside out), runs its actions, enters the states between
//   that ancestor and the target (entry actions only) and the target with its default, or its
//   history. A target equal to the source leaves and enters it again; OMStay runs the actions
//   only; OMNoTarget ends the statechart: the active states are left from the inside out, the
//   actions run, and no state is active afterwards, so no later event is taken.
// - Guards may be const or not; actions are owner functions without arguments, up to three a
//   row, run in the order given. Both read the event through the owner's getCurrentEvent, or
//   with its payload through takenEvent.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "framework/OXF/IOxfReactive.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMState.h"
#include "framework/TCSI/Assertion.h"

// A row may name a function of a base class that is not the owner's first: the call through
// the owner's member pointer then goes to that base's part of the owner, which g++'s check of
// the object's type takes for a wrong object. The call is sound; that one check is left out.
#define OM_TABLE_CALL __attribute__((no_sanitize("vptr")))

namespace OXF {

// Targets that are no state.
inline constexpr int OMStay = -1;      // an internal transition: the actions, no exit, no entry
inline constexpr int OMNoTarget = -2;  // the statechart ends: its states are left, none entered
// The parent of the root.
inline constexpr int OMNoParent = -1;
// Triggers that are no event of their own: a composite's default transition (no event carries
// it), and a completion, taken as soon as its state is entered (through the null event).
inline constexpr std::int16_t OMDefault = -100;
inline constexpr std::int16_t OMCompletion = OMNullEventId;

// How a target is entered.
enum class OMEntry : std::uint8_t { byDefault, history };

struct OMStateNode {
    int state;
    int parent = OMNoParent;
    // The composite remembers its sub-state when it is left, for entries by history.
    bool history = false;
};

// One to four state numbers: the source of a row that several states share.
class OMSources {
public:
    constexpr OMSources(int a) : m_ids{a, a, a, a}, m_count(1) {}
    constexpr OMSources(int a, int b) : m_ids{a, b, b, b}, m_count(2) {}
    constexpr OMSources(int a, int b, int c) : m_ids{a, b, c, c}, m_count(3) {}
    constexpr OMSources(int a, int b, int c, int d) : m_ids{a, b, c, d}, m_count(4) {}
    constexpr std::span<const int> ids() const { return {m_ids, m_count}; }

private:
    int m_ids[4];
    std::size_t m_count;
};

template <class Owner>
class OMTrigger {
public:
    constexpr OMTrigger(std::int16_t a) : m_ids{a, a, a} {}
    constexpr OMTrigger(std::int16_t a, std::int16_t b) : m_ids{a, b, b} {}
    constexpr OMTrigger(std::int16_t a, std::int16_t b, std::int16_t c) : m_ids{a, b, c} {}
    // The timeout that the member holds (and no other, nor a stale one).
    constexpr OMTrigger(IOxfTimeout* Owner::*timeout)
        : m_ids{OMTimeoutEventId, OMTimeoutEventId, OMTimeoutEventId}, m_timeout(timeout)
    {
    }

    // The unused ids repeat the first.
    constexpr bool names(std::int16_t id) const { return id == m_ids[0] || id == m_ids[1] || id == m_ids[2]; }
    constexpr std::span<const std::int16_t> ids() const { return m_ids; }
    // Whether the event is the one the trigger waits for, among those of its ids: for a timeout
    // the one the member holds.
    bool holds(const Owner& owner, const IOxfEvent* event) const
    {
        if (m_timeout == nullptr) return true;
        const IOxfTimeout* held = owner.*m_timeout;
        return held != nullptr && static_cast<const IOxfEvent*>(held) == event;
    }
    constexpr bool isDefault() const { return m_ids[0] == OMDefault; }
    constexpr bool isCompletion() const { return m_ids[0] == OMCompletion; }

private:
    std::int16_t m_ids[3];
    IOxfTimeout* Owner::*m_timeout = nullptr;
};

template <class Owner>
class OMGuard {
public:
    constexpr OMGuard() = default;
    constexpr OMGuard(bool (Owner::*guard)()) : m_guard(guard) {}
    constexpr OMGuard(bool (Owner::*guard)() const) : m_constGuard(guard) {}

    OM_TABLE_CALL bool operator()(Owner& owner) const
    {
        if (m_guard != nullptr) return (owner.*m_guard)();
        return m_constGuard == nullptr || (owner.*m_constGuard)();
    }

private:
    bool (Owner::*m_guard)() = nullptr;
    bool (Owner::*m_constGuard)() const = nullptr;
};

template <class Owner>
class OMActions {
public:
    using Action = void (Owner::*)();

    constexpr OMActions() = default;
    // Kept as given: a member pointer compared in a constant expression is refused by some
    // compilers under the sanitizers, so the empty ones are skipped when the row runs.
    constexpr OMActions(Action a, Action b = nullptr, Action c = nullptr) : m_actions{a, b, c} {}

    OM_TABLE_CALL void operator()(Owner& owner) const
    {
        for (Action action : m_actions) {
            if (action != nullptr) (owner.*action)();
        }
    }
    bool isEmpty() const
    {
        return std::all_of(std::begin(m_actions), std::end(m_actions), [](Action action) { return action == nullptr; });
    }

private:
    Action m_actions[3] = {};
};

template <class Owner>
struct OMStateActions {
    int state;
    OMActions<Owner> entry;
    OMActions<Owner> exit;
};

template <class Owner>
struct OMTransition {
    OMSources source;
    OMTrigger<Owner> trigger;
    OMGuard<Owner> guard;
    OMActions<Owner> actions;
    int target;
    OMEntry entry = OMEntry::byDefault;
};

// The event that a row's guard or actions take, as the type its trigger names (the payload of
// an event is read so: OXF::takenEvent<evLampDim>(*this).level).
template <class Event, class Owner>
const Event& takenEvent(const Owner& owner)
{
    return static_cast<const Event&>(*owner.getCurrentEvent());
}

// The rows of one statechart with their index by state and event id; built once per class and
// shared by its objects. A table that breaks the rules above is a failed check.
template <class Owner>
class OMStatechartTable {
public:
    using Transition = OMTransition<Owner>;

    // A row as the state takes it: the state whose active sub-state the transition leaves, and
    // the states it enters on the way down to the target (in path()).
    struct Route {
        OMTrigger<Owner> trigger;
        const Transition* row;
        int ancestor;
        std::uint16_t pathBegin;
        std::uint16_t pathEnd;
    };
    struct StateInfo {
        int parent = OMNoParent;
        int firstChild = OMNoParent;
        int depth = 0;
        bool listed = false;
        bool history = false;
        bool parentHasHistory = false;
        bool completion = false;
        bool defaultRows = false;
        std::uint32_t firstRoute = 0;
        std::uint32_t endRoute = 0;
        // Null without entry or exit actions.
        const OMActions<Owner>* entry = nullptr;
        const OMActions<Owner>* exit = nullptr;
    };
    // The rows that an event of one id may take in one state, in the order they are tried: the
    // state's own first (own of them), then its parent's, and so on up to the root.
    struct Candidates {
        std::uint32_t key;
        std::uint32_t begin;
        std::uint16_t own;
        std::uint16_t count;
    };

    OMStatechartTable(std::span<const OMStateNode> states, std::span<const OMStateActions<Owner>> actions,
                      std::span<const Transition> transitions);

    int stateCount() const { return static_cast<int>(m_states.size()); }
    int root() const { return m_root; }
    const StateInfo& info(int state) const { return m_states[state]; }
    const StateInfo* states() const { return m_states.data(); }
    int parentOf(int state) const { return m_states[state].parent; }
    bool isComposite(int state) const { return m_states[state].firstChild != OMNoParent; }
    // The states in the order listed: parents before their children.
    const std::vector<int>& listed() const { return m_order; }
    // The rows whose source is the state, in the order listed.
    std::span<const Route> routesOf(const StateInfo& state) const
    {
        return {m_routes.data() + state.firstRoute, m_routes.data() + state.endRoute};
    }
    std::span<const int> path(const Route& route) const
    {
        return {m_path.data() + route.pathBegin, m_path.data() + route.pathEnd};
    }
    // The rows an event of the id may take in the state, null when there are none.
    const Candidates* find(int state, std::int16_t id) const;
    const Route* candidateRoutes() const { return m_candidateRoutes.data(); }
    // The lowest state that is a proper ancestor of both (the root for a source that is it).
    int commonAncestor(int source, int target) const;
    // Whether ancestor lies above state (or is it).
    bool contains(int ancestor, int state) const;

private:
    static constexpr std::uint32_t kNoKey = UINT32_MAX;
    static constexpr std::uint32_t key(int state, std::int16_t id)
    {
        return static_cast<std::uint32_t>(state) << 16 | static_cast<std::uint16_t>(id);
    }
    std::uint32_t slot(std::uint32_t key) const { return (key * 0x9E3779B1u) >> m_shift; }

    bool isState(int state) const { return state >= 0 && state < stateCount() && m_states[state].listed; }
    Route routeOf(const Transition& row, int source);
    void indexCandidates();

    int m_root = OMNoParent;
    std::vector<int> m_order;
    std::vector<StateInfo> m_states;
    std::vector<Route> m_routes;
    // The states between ancestor and target of each route, from the top down.
    std::vector<int> m_path;
    // The candidates of each state and id, by a hash of both (open addressing, at most half
    // full), and their rows one after the other.
    std::vector<Candidates> m_candidates;
    std::vector<Route> m_candidateRoutes;
    unsigned m_shift = 31;
};

// The base of a chart class that lists its rows as the static members states, actions (where
// a state has entry or exit actions) and transitions: S names the owner, and table() indexes
// the rows once, on first use.
template <class Owner, class Chart>
struct OMChartOf {
    using S = Owner;
    static const OMStatechartTable<Owner>& table()
    {
        static const OMStatechartTable<Owner> chart = rows();
        return chart;
    }

private:
    static OMStatechartTable<Owner> rows()
    {
        if constexpr (requires { Chart::actions; }) {
            return {Chart::states, Chart::actions, Chart::transitions};
        } else {
            return {Chart::states, {}, Chart::transitions};
        }
    }
};

// The state objects of one reactive object and the steps of its statechart. The owner keeps
// it from its constructor on (before setRootState and startBehavior) and provides
// getCurrentEvent, incNullConfig and decNullConfig (an OMReactive does).
//
// The state objects are the framework's (OMState.h): they say which states are active, and an
// event offered to the active leaf (OMReactive::rootTakeEvent) or a state entered or left
// through them goes to the chart. The chart itself takes an event (dispatch) and steps from
// state to state without asking them: it knows their kinds and keeps the active sub-state of
// each composite beside theirs.
template <class Owner>
class OMStatechart {
public:
    OMStatechart(Owner& owner, const OMStatechartTable<Owner>& table);
    OMStatechart(const OMStatechart&) = delete;
    OMStatechart& operator=(const OMStatechart&) = delete;

    OMComponentState& root() { return *m_root; }
    OMState& state(int id) { return *m_slots[id].object; }
    bool isIn(int id) const { return m_slots[id].object->isIn(); }
    const OMStatechartTable<Owner>& table() const { return m_table; }

    // The event in the active states, from the leaf up: the first row whose trigger and guard
    // hold is taken (consumed), or none is (0).
    int dispatch(const IOxfEvent* event)
    {
        return m_leaf == OMNoParent ? IOxfReactive::eventNotConsumed : takeFrom(m_leaf, event);
    }
    // The current event in the rows of the state alone, 0 when none takes it.
    int takeEventIn(int state);
    // The entry or exit actions of a state alone.
    void entryAction(int state);
    void exitAction(int state);

private:
    using Route = typename OMStatechartTable<Owner>::Route;
    using StateInfo = typename OMStatechartTable<Owner>::StateInfo;
    template <class Base>
    class Node;
    using Leaf = Node<OMLeafState>;
    template <class Base>
    using Composite = Node<Base>;
    using Root = Composite<OMComponentState>;

    struct Slot {
        OMState* object;
        // The object as a composite, null for a leaf.
        OMOrState* composite;
        // The parent's object, null for the root.
        OMOrState* parent;
    };

    // The event in the state and, when none of its rows takes it, in its ancestors.
    int takeFrom(int state, const IOxfEvent* event);
    int take(const Route* route, const Route* end, const IOxfEvent* event);
    int fire(const Route& route);
    // A state entered alone: it becomes its parent's active sub-state (and the active leaf),
    // then its entry actions run.
    void enter(int state);
    // Entered, and then a composite's default sub-states.
    void enterByDefault(int state);
    // Enters the states of the route's path and its target as the row says.
    void enterDown(const Route& route);
    void enterHistory(int state);
    // Leaves the state, its active sub-states first.
    void exit(int state);
    void exitOne(int state);
    // Leaves every active state; none is active afterwards.
    void end();

    Owner& m_owner;
    const OMStatechartTable<Owner>& m_table;
    // The table's, at hand for every step.
    const StateInfo* m_info;
    const Route* m_candidateRoutes;
    std::vector<std::unique_ptr<OMState>> m_states;
    std::vector<Slot> m_slots;
    // The active sub-state of each composite (as its object holds it), and the active leaf.
    std::vector<int> m_active;
    int m_leaf = OMNoParent;
    // The sub-state each composite with history was last left in.
    std::vector<int> m_lastSubState;
    Root* m_root = nullptr;
};

// The state objects, a leaf or a composite: each hands what the framework asks of it to the chart.
template <class Owner>
template <class Base>
class OMStatechart<Owner>::Node final : public Base {
public:
    template <class... BaseArgs>
    Node(OMStatechart& chart, int id, BaseArgs... baseArgs) : Base(baseArgs...), m_chart(chart), m_id(id)
    {
    }
    int enterDefault() override
    {
        if constexpr (std::is_same_v<Base, OMLeafState>)
            m_chart.enter(m_id);
        else
            m_chart.enterByDefault(m_id);
        return 0;
    }
    void enterState() override { m_chart.enter(m_id); }
    void exitState() override { m_chart.exit(m_id); }
    int takeEvent() override { return m_chart.takeFrom(m_id, m_chart.m_owner.getCurrentEvent()); }

private:
    OMStatechart& m_chart;
    const int m_id;
};

// ----- the table

template <class Owner>
OMStatechartTable<Owner>::OMStatechartTable(std::span<const OMStateNode> states,
                                            std::span<const OMStateActions<Owner>> actions,
                                            std::span<const Transition> transitions)
{
    QEL_ASSERT(!states.empty() && states.front().parent == OMNoParent);
    int count = 0;
    for (const OMStateNode& node : states) {
        QEL_ASSERT(node.state >= 0 && node.state < UINT16_MAX);
        if (node.state >= count) count = node.state + 1;
    }
    m_states.resize(static_cast<std::size_t>(count));
    m_root = states.front().state;
    for (const OMStateNode& node : states) {
        QEL_ASSERT(!isState(node.state));
        QEL_ASSERT(node.state == m_root ? node.parent == OMNoParent : isState(node.parent));
        StateInfo& info = m_states[node.state];
        info.listed = true;
        info.history = node.history;
        m_order.push_back(node.state);
        if (node.state == m_root) continue;
        StateInfo& parent = m_states[node.parent];
        info.parent = node.parent;
        info.depth = parent.depth + 1;
        info.parentHasHistory = parent.history;
        if (parent.firstChild == OMNoParent) parent.firstChild = node.state;
    }
    for (const OMStateActions<Owner>& row : actions) {
        QEL_ASSERT(isState(row.state));
        if (!row.entry.isEmpty()) m_states[row.state].entry = &row.entry;
        if (!row.exit.isEmpty()) m_states[row.state].exit = &row.exit;
    }
    // The routes by source, each state's in the order listed.
    std::vector<std::vector<Route>> bySource(m_states.size());
    for (const Transition& row : transitions) {
        for (int source : row.source.ids()) {
            QEL_ASSERT(isState(source));
            QEL_ASSERT(row.target == OMStay || row.target == OMNoTarget || isState(row.target));
            QEL_ASSERT(row.target != m_root);
            if (row.trigger.isDefault()) QEL_ASSERT(isState(row.target) && contains(source, row.target) && source != row.target);
            StateInfo& info = m_states[source];
            info.completion = info.completion || row.trigger.isCompletion();
            info.defaultRows = info.defaultRows || row.trigger.isDefault();
            bySource[source].push_back(routeOf(row, source));
        }
    }
    for (std::size_t state = 0; state < m_states.size(); ++state) {
        m_states[state].firstRoute = static_cast<std::uint32_t>(m_routes.size());
        m_routes.insert(m_routes.end(), bySource[state].begin(), bySource[state].end());
        m_states[state].endRoute = static_cast<std::uint32_t>(m_routes.size());
    }
    indexCandidates();
}

template <class Owner>
typename OMStatechartTable<Owner>::Route OMStatechartTable<Owner>::routeOf(const Transition& row, int source)
{
    Route route{row.trigger, &row, source, 0, 0};
    if (row.target < 0) return route;
    // A default transition enters below its composite; any other leaves the common ancestor's
    // active sub-state.
    route.ancestor = row.trigger.isDefault() ? source : commonAncestor(source, row.target);
    const std::size_t begin = m_path.size();
    for (int up = m_states[row.target].parent; up != route.ancestor; up = m_states[up].parent) m_path.push_back(up);
    std::reverse(m_path.begin() + static_cast<std::ptrdiff_t>(begin), m_path.end());
    QEL_ASSERT(m_path.size() <= UINT16_MAX);
    route.pathBegin = static_cast<std::uint16_t>(begin);
    route.pathEnd = static_cast<std::uint16_t>(m_path.size());
    return route;
}

template <class Owner>
void OMStatechartTable<Owner>::indexCandidates()
{
    // Every id that triggers a row; a default transition is taken by no event.
    std::vector<std::int16_t> ids;
    for (const Route& route : m_routes) {
        if (route.trigger.isDefault()) continue;
        for (std::int16_t id : route.trigger.ids()) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
    }
    std::vector<Candidates> found;
    for (int state : m_order) {
        for (std::int16_t id : ids) {
            Candidates candidates{key(state, id), static_cast<std::uint32_t>(m_candidateRoutes.size()), 0, 0};
            std::size_t own = 0;
            for (int up = state; up != OMNoParent; up = m_states[up].parent) {
                for (const Route& route : routesOf(m_states[up])) {
                    if (route.trigger.isDefault() || !route.trigger.names(id)) continue;
                    m_candidateRoutes.push_back(route);
                    if (up == state) ++own;
                }
            }
            const std::size_t count = m_candidateRoutes.size() - candidates.begin;
            if (count == 0) continue;
            QEL_ASSERT(count <= UINT16_MAX);
            candidates.own = static_cast<std::uint16_t>(own);
            candidates.count = static_cast<std::uint16_t>(count);
            found.push_back(candidates);
        }
    }
    std::size_t capacity = 2;
    m_shift = 31;
    while (capacity < 2 * found.size()) {
        capacity *= 2;
        --m_shift;
    }
    m_candidates.assign(capacity, Candidates{kNoKey, 0, 0, 0});
    for (const Candidates& candidates : found) {
        std::uint32_t at = slot(candidates.key);
        while (m_candidates[at].key != kNoKey) at = (at + 1) & static_cast<std::uint32_t>(capacity - 1);
        m_candidates[at] = candidates;
    }
}

template <class Owner>
inline const typename OMStatechartTable<Owner>::Candidates*
OMStatechartTable<Owner>::find(int state, std::int16_t id) const
{
    const std::uint32_t wanted = key(state, id);
    const std::uint32_t mask = static_cast<std::uint32_t>(m_candidates.size()) - 1;
    const Candidates* const all = m_candidates.data();
    for (std::uint32_t at = slot(wanted);; at = (at + 1) & mask) {
        if (all[at].key == wanted) return &all[at];
        if (all[at].key == kNoKey) return nullptr;
    }
}

template <class Owner>
int OMStatechartTable<Owner>::commonAncestor(int source, int target) const
{
    int a = source == m_root ? m_root : m_states[source].parent;
    int b = m_states[target].parent;
    while (m_states[a].depth > m_states[b].depth) a = m_states[a].parent;
    while (m_states[b].depth > m_states[a].depth) b = m_states[b].parent;
    while (a != b) {
        a = m_states[a].parent;
        b = m_states[b].parent;
    }
    return a;
}

template <class Owner>
bool OMStatechartTable<Owner>::contains(int ancestor, int state) const
{
    for (int up = state; up != OMNoParent; up = m_states[up].parent) {
        if (up == ancestor) return true;
    }
    return false;
}

// ----- the state objects and the steps

template <class Owner>
OMStatechart<Owner>::OMStatechart(Owner& owner, const OMStatechartTable<Owner>& table)
    : m_owner(owner),
      m_table(table),
      m_info(table.states()),
      m_candidateRoutes(table.candidateRoutes()),
      m_slots(static_cast<std::size_t>(table.stateCount()), Slot{nullptr, nullptr, nullptr}),
      m_active(static_cast<std::size_t>(table.stateCount()), OMNoParent),
      m_lastSubState(static_cast<std::size_t>(table.stateCount()), OMNoParent)
{
    m_states.resize(static_cast<std::size_t>(table.stateCount()));
    auto root = std::make_unique<Root>(*this, table.root(), nullptr);
    m_root = root.get();
    m_slots[table.root()] = {m_root, m_root, nullptr};
    m_states[table.root()] = std::move(root);
    for (int state : table.listed()) {
        if (state == table.root()) continue;
        Slot& slot = m_slots[state];
        slot.parent = m_slots[table.parentOf(state)].composite;
        if (table.isComposite(state)) {
            auto composite = std::make_unique<Composite<OMOrState>>(*this, state, slot.parent);
            slot.object = slot.composite = composite.get();
            m_states[state] = std::move(composite);
        } else {
            m_states[state] = std::make_unique<Leaf>(*this, state, slot.parent, m_root);
            slot.object = m_states[state].get();
        }
    }
}

template <class Owner>
void OMStatechart<Owner>::entryAction(int state)
{
    const StateInfo& info = m_info[state];
    if (info.completion) m_owner.incNullConfig();
    if (info.entry != nullptr) (*info.entry)(m_owner);
}

template <class Owner>
void OMStatechart<Owner>::exitAction(int state)
{
    const StateInfo& info = m_info[state];
    if (info.exit != nullptr) (*info.exit)(m_owner);
    if (info.completion) m_owner.decNullConfig();
    if (info.parentHasHistory) m_lastSubState[info.parent] = state;
}

template <class Owner>
int OMStatechart<Owner>::takeEventIn(int state)
{
    const IOxfEvent* event = m_owner.getCurrentEvent();
    const auto* candidates = m_table.find(state, event->getId());
    if (candidates == nullptr) return IOxfReactive::eventNotConsumed;
    const Route* const first = m_candidateRoutes + candidates->begin;
    return take(first, first + candidates->own, event);
}

template <class Owner>
inline int OMStatechart<Owner>::takeFrom(int state, const IOxfEvent* event)
{
    const auto* candidates = m_table.find(state, event->getId());
    if (candidates == nullptr) return IOxfReactive::eventNotConsumed;
    const Route* const first = m_candidateRoutes + candidates->begin;
    return take(first, first + candidates->count, event);
}

template <class Owner>
inline int OMStatechart<Owner>::take(const Route* route, const Route* end, const IOxfEvent* event)
{
    for (; route != end; ++route) {
        if (route->trigger.holds(m_owner, event) && route->row->guard(m_owner)) return fire(*route);
    }
    return IOxfReactive::eventNotConsumed;
}

template <class Owner>
int OMStatechart<Owner>::fire(const Route& route)
{
    const OMTransition<Owner>& row = *route.row;
    if (row.target == OMStay) {
        row.actions(m_owner);
    } else if (row.target == OMNoTarget) {
        end();
        row.actions(m_owner);
    } else {
        if (const int active = m_active[route.ancestor]; active != OMNoParent) exit(active);
        row.actions(m_owner);
        enterDown(route);
    }
    return IOxfReactive::eventConsumed;
}

template <class Owner>
inline void OMStatechart<Owner>::enter(int state)
{
    const Slot& slot = m_slots[state];
    if (slot.parent != nullptr) {
        slot.parent->OMOrState::setSubState(slot.object);
        m_active[m_info[state].parent] = state;
    }
    if (slot.composite == nullptr) {
        m_root->setActiveLeaf(slot.object);
        m_leaf = state;
    }
    entryAction(state);
}

template <class Owner>
void OMStatechart<Owner>::enterByDefault(int state)
{
    for (;;) {
        enter(state);
        const StateInfo& info = m_info[state];
        if (info.firstChild == OMNoParent) return;
        if (info.defaultRows) {
            for (const Route& route : m_table.routesOf(info)) {
                if (!route.trigger.isDefault() || !route.row->guard(m_owner)) continue;
                route.row->actions(m_owner);
                enterDown(route);
                return;
            }
        }
        state = info.firstChild;
    }
}

template <class Owner>
void OMStatechart<Owner>::enterDown(const Route& route)
{
    for (int state : m_table.path(route)) enter(state);
    if (route.row->entry == OMEntry::history) {
        enterHistory(route.row->target);
    } else {
        enterByDefault(route.row->target);
    }
}

template <class Owner>
void OMStatechart<Owner>::enterHistory(int state)
{
    const int last = m_info[state].history ? m_lastSubState[state] : OMNoParent;
    // Never left: its default.
    if (last == OMNoParent) {
        enterByDefault(state);
        return;
    }
    enter(state);
    enterHistory(last);
}

template <class Owner>
void OMStatechart<Owner>::exit(int state)
{
    int innermost = state;
    while (m_slots[innermost].composite != nullptr && m_active[innermost] != OMNoParent) {
        innermost = m_active[innermost];
    }
    for (int leaving = innermost; leaving != state; leaving = m_info[leaving].parent) exitOne(leaving);
    exitOne(state);
}

template <class Owner>
inline void OMStatechart<Owner>::exitOne(int state)
{
    if (OMOrState* composite = m_slots[state].composite) {
        composite->OMOrState::setSubState(nullptr);
        m_active[state] = OMNoParent;
    }
    exitAction(state);
}

template <class Owner>
void OMStatechart<Owner>::end()
{
    const int root = m_table.root();
    if (const int active = m_active[root]; active != OMNoParent) exit(active);
    m_root->OMOrState::setSubState(nullptr);
    m_active[root] = OMNoParent;
    m_root->setActiveLeaf(nullptr);
    m_leaf = OMNoParent;
}

}  // namespace OXF
