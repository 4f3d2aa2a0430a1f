// The bitmap watcher, mixed into every widget (and the HTML panel's images): one process-wide
// list pairs watchers with the providers whose pictures they show, in the order the pairs were
// added. Providers tell their watchers through it that the picture changed (an animation
// moved on); widgets start an animation by watching its provider, toggle it with a tap and
// stop watching when they are hidden. A watcher leaves the list when it is destroyed.
// Window thread only.
#pragma once

#include <cstdint>

namespace UIF {

class IUIFBitmapProvider;

class IUIFBitmapCB {
public:
    IUIFBitmapCB() = default;
    IUIFBitmapCB(const IUIFBitmapCB&) {}
    IUIFBitmapCB& operator=(const IUIFBitmapCB&) { return *this; }
    virtual ~IUIFBitmapCB();

    // The picture of the provider changed; widgets redraw.
    virtual void onBitmapChanged(IUIFBitmapProvider* provider);
    // Whether an animated picture may show its play/pause symbol and toggle on a tap.
    virtual bool wantsPlayPause(IUIFBitmapProvider* provider);

    // Nothing unless the provider is animated; else the pair is listed once and the provider
    // starts animating for this watcher.
    void watch(IUIFBitmapProvider* provider);
    // Toggles every provider this watcher watches (null), or that one.
    void togglePlay(IUIFBitmapProvider* provider);
    // Offers a pointer movement to every provider this watcher watches; whether one took it.
    bool offerMove(bool pressed, std::int32_t dx);
    // Drops this watcher's pairs (null: all of them) with that provider.
    void unwatch(IUIFBitmapProvider* provider);
    bool isWatching() const { return m_watching; }

    // wantsPlayPause of the provider's last listed watcher; false without one.
    static bool wantsPlayPauseFor(IUIFBitmapProvider* provider);
    // Tells every listed watcher of the provider, in list order; whether there was any.
    static bool notifyChanged(IUIFBitmapProvider* provider);
    static bool isWatched(const IUIFBitmapProvider* provider);
    // Drops every pair with the provider (a provider that lets its picture go).
    static void forgetProvider(const IUIFBitmapProvider* provider);

private:
    bool m_watching = false;
};

}  // namespace UIF
