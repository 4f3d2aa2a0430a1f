/*
 * Keeps plain, non-owning pairs of watcher and provider in one shared list. watch adds a pair and
 * starts the animation; notifyChanged goes the other way, from a provider to its watchers.
 * Functions that call out over several pairs first copy the matching pointers, because a callback
 * may change the list. The flag m_watching lets objects that never watched anything skip the
 * search.
 */
#include "ui/UIF/IUIFBitmapCB.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {

namespace {

using Pair = std::pair<IUIFBitmapCB*, IUIFBitmapProvider*>;

// A start-up object of the framework; never destroyed, so that watchers that end after it
// find it.
std::vector<Pair>& pairs()
{
    static auto* list = new std::vector<Pair>;
    return *list;
}

}  // namespace

IUIFBitmapCB::~IUIFBitmapCB()
{
    // Pairs hold plain pointers, so they must go before the object does.
    unwatch(nullptr);
}

void IUIFBitmapCB::onBitmapChanged(IUIFBitmapProvider*) {}

bool IUIFBitmapCB::wantsPlayPause(IUIFBitmapProvider*)
{
    return true;
}

void IUIFBitmapCB::watch(IUIFBitmapProvider* provider)
{
    if (!provider || !provider->isAnimated()) return;
    m_watching = true;
    auto& list = pairs();
    // A repeated watch of the same provider stops here, so startAnimation is called once per
    // listed pair.
    if (std::find(list.begin(), list.end(), Pair(this, provider)) != list.end()) return;
    list.emplace_back(this, provider);
    provider->startAnimation(this);
}

void IUIFBitmapCB::togglePlay(IUIFBitmapProvider* provider)
{
    if (!m_watching) return;
    // Toggling tells the watchers, which may change the list.
    std::vector<IUIFBitmapProvider*> providers;
    for (const Pair& p : pairs()) {
        if (p.first == this && (!provider || p.second == provider)) providers.push_back(p.second);
    }
    for (IUIFBitmapProvider* p : providers) p->toggleAnimation(this);
}

bool IUIFBitmapCB::offerMove(bool pressed, std::int32_t dx)
{
    if (!m_watching) return false;
    std::vector<IUIFBitmapProvider*> providers;
    for (const Pair& p : pairs()) {
        if (p.first == this) providers.push_back(p.second);
    }
    bool taken = false;
    // The call stands before the || so that later providers are still offered the move after one
    // has taken it.
    for (IUIFBitmapProvider* p : providers) taken = p->onPointer(this, pressed, dx) || taken;
    return taken;
}

void IUIFBitmapCB::unwatch(IUIFBitmapProvider* provider)
{
    if (!m_watching) return;
    std::erase_if(pairs(), [&](const Pair& p) { return p.first == this && (!provider || p.second == provider); });
    // Dropping a single provider leaves the flag set even if no pairs remain; it then only costs a
    // search that finds nothing.
    if (!provider) m_watching = false;
}

bool IUIFBitmapCB::wantsPlayPauseFor(IUIFBitmapProvider* provider)
{
    const auto& list = pairs();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->second == provider) return it->first->wantsPlayPause(provider);
    }
    return false;
}

bool IUIFBitmapCB::notifyChanged(IUIFBitmapProvider* provider)
{
    std::vector<IUIFBitmapCB*> watchers;
    for (const Pair& p : pairs()) {
        if (p.second == provider) watchers.push_back(p.first);
    }
    for (IUIFBitmapCB* w : watchers) {
        // A watcher may have gone while an earlier one was told.
        const auto& list = pairs();
        if (std::find(list.begin(), list.end(), Pair(w, provider)) != list.end()) w->onBitmapChanged(provider);
    }
    // Counts the watchers listed at the start, including those that left during the round.
    return !watchers.empty();
}

bool IUIFBitmapCB::isWatched(const IUIFBitmapProvider* provider)
{
    const auto& list = pairs();
    return std::any_of(list.begin(), list.end(), [&](const Pair& p) { return p.second == provider; });
}

void IUIFBitmapCB::forgetProvider(const IUIFBitmapProvider* provider)
{
    std::erase_if(pairs(), [&](const Pair& p) { return p.second == provider; });
}

}  // namespace UIF
