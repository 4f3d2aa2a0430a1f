// Statecharts written as tables, the way a statechart is told: the state tree as (state,
// parent) rows, the entry and exit actions by state, and one row a transition (source state,
// trigger, guard, actions, target). OMStatechartTable indexes the rows once per class;
// OMStatechart builds a reactive object's state objects from it (OMStateOf.h) and takes every
// event offered to them from the rows, over the framework's own events, timeouts and
// completion steps:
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
//   only; OMNoTarget leaves the source and enters nothing.
// - Guards may be const or not; actions are owner functions without arguments, up to three a
//   row, run in the order given. Both read the event through the owner's getCurrentEvent, or
//   with its payload through takenEvent.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "framework/OXF/IOxfReactive.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"

// A row may name a function of a base class that is not the owner's first: the call through
// the owner's member pointer then goes to that base's part of the owner, which g++'s check of
// the object's type takes for a wrong object. The call is sound; that one check is left out.
#define OM_TABLE_CALL __attribute__((no_sanitize("vptr")))

namespace OXF {

// Targets that are no state.
inline constexpr int OMStay = -1;      // an internal transition: the actions, no exit, no entry
inline constexpr int OMNoTarget = -2;  // the source is left and no state entered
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

    bool matches(const Owner& owner, std::int16_t id, const IOxfEvent* event) const
    {
        // The unused ids repeat the first.
        if (id != m_ids[0] && id != m_ids[1] && id != m_ids[2]) return false;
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

// The rows of one statechart with their index by state; built once per class and shared by
// its objects. A table that breaks the rules above is a failed check.
template <class Owner>
class OMStatechartTable {
public:
    using Transition = OMTransition<Owner>;

    // A row as the state takes it: the state whose active sub-state the transition leaves, and
    // the states it enters on the way down to the target (in path()).
    struct Route {
        // The row's trigger, beside the rest of the route so that a row of another event costs
        // no look at the row.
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

    OMStatechartTable(std::span<const OMStateNode> states, std::span<const OMStateActions<Owner>> actions,
                      std::span<const Transition> transitions);

    int stateCount() const { return static_cast<int>(m_states.size()); }
    int root() const { return m_root; }
    const StateInfo& info(int state) const { return m_states[state]; }
    const StateInfo* states() const { return m_states.data(); }
    const Route* routes() const { return m_routes.data(); }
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
    // The lowest state that is a proper ancestor of both (the root for a source that is it).
    int commonAncestor(int source, int target) const;
    // Whether ancestor lies above state (or is it).
    bool contains(int ancestor, int state) const;

private:
    bool isState(int state) const { return state >= 0 && state < stateCount() && m_states[state].listed; }
    Route routeOf(const Transition& row, int source);

    int m_root = OMNoParent;
    std::vector<int> m_order;
    std::vector<StateInfo> m_states;
    std::vector<Route> m_routes;
    // The states between ancestor and target of each route, from the top down.
    std::vector<int> m_path;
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
template <class Owner>
class OMStatechart {
public:
    OMStatechart(Owner& owner, const OMStatechartTable<Owner>& table);
    OMStatechart(const OMStatechart&) = delete;
    OMStatechart& operator=(const OMStatechart&) = delete;

    OMComponentState& root() { return *m_root; }
    OMState& state(int id) { return *m_states[id]; }
    bool isIn(int id) const { return m_states[id]->isIn(); }
    const OMStatechartTable<Owner>& table() const { return m_table; }

    // The hooks of the state objects (OMStateOf.h).
    void entryAction(int state);
    void exitAction(int state);
    int defaultTransition(int state);
    int takeEventIn(int state);

private:
    using Route = typename OMStatechartTable<Owner>::Route;
    using StateInfo = typename OMStatechartTable<Owner>::StateInfo;

    // Out of line: the search for the row stays small.
    [[gnu::noinline]] int fire(const Route& route, int source);
    // Enters the states of the route's path and its target as the row says.
    void enterDown(const Route& route);
    void enterHistory(int state);

    Owner& m_owner;
    const OMStatechartTable<Owner>& m_table;
    // The table's, at hand for every step.
    const StateInfo* m_info;
    const Route* m_routes;
    std::vector<std::unique_ptr<OMState>> m_states;
    // The sub-state each composite with history was last left in.
    std::vector<int> m_lastSubState;
    OMComponentStateOf<OMStatechart>* m_root = nullptr;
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
        QEL_ASSERT(node.state >= 0);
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
    : m_owner(owner), m_table(table), m_info(table.states()), m_routes(table.routes()), m_lastSubState(static_cast<std::size_t>(table.stateCount()), OMNoParent)
{
    m_states.resize(static_cast<std::size_t>(table.stateCount()));
    auto root = std::make_unique<OMComponentStateOf<OMStatechart>>(*this, table.root());
    m_root = root.get();
    m_states[table.root()] = std::move(root);
    for (int state : table.listed()) {
        if (state == table.root()) continue;
        OMState* parent = m_states[table.parentOf(state)].get();
        if (table.isComposite(state)) {
            m_states[state] = std::make_unique<OMOrStateOf<OMStatechart>>(*this, state, parent);
        } else {
            m_states[state] = std::make_unique<OMLeafStateOf<OMStatechart>>(*this, state, parent, m_root);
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
int OMStatechart<Owner>::defaultTransition(int state)
{
    const StateInfo& info = m_info[state];
    if (info.defaultRows) {
        for (const Route& route : m_table.routesOf(info)) {
            if (!route.row->trigger.isDefault() || !route.row->guard(m_owner)) continue;
            route.row->actions(m_owner);
            enterDown(route);
            return 0;
        }
    }
    if (info.firstChild != OMNoParent) m_states[info.firstChild]->enterDefault();
    return 0;
}

template <class Owner>
int OMStatechart<Owner>::takeEventIn(int state)
{
    const StateInfo& info = m_info[state];
    if (info.firstRoute == info.endRoute) return 0;
    const IOxfEvent* event = m_owner.getCurrentEvent();
    const std::int16_t id = event->getId();
    const Route* const end = m_routes + info.endRoute;
    for (const Route* route = m_routes + info.firstRoute; route != end; ++route) {
        if (route->trigger.matches(m_owner, id, event) && route->row->guard(m_owner)) return fire(*route, state);
    }
    return 0;
}

template <class Owner>
int OMStatechart<Owner>::fire(const Route& route, int source)
{
    const OMTransition<Owner>& row = *route.row;
    if (row.target == OMStay) {
        row.actions(m_owner);
    } else if (row.target == OMNoTarget) {
        m_states[source]->exitState();
        row.actions(m_owner);
    } else {
        if (OMState* active = m_states[route.ancestor]->getSubState()) active->exitState();
        row.actions(m_owner);
        enterDown(route);
    }
    return IOxfReactive::eventConsumed;
}

template <class Owner>
void OMStatechart<Owner>::enterDown(const Route& route)
{
    for (int state : m_table.path(route)) m_states[state]->enterState();
    if (route.row->entry == OMEntry::history) {
        enterHistory(route.row->target);
    } else {
        m_states[route.row->target]->enterDefault();
    }
}

template <class Owner>
void OMStatechart<Owner>::enterHistory(int state)
{
    const int last = m_info[state].history ? m_lastSubState[state] : OMNoParent;
    // Never left: its default.
    if (last == OMNoParent) {
        m_states[state]->enterDefault();
        return;
    }
    m_states[state]->enterState();
    enterHistory(last);
}

}  // namespace OXF
