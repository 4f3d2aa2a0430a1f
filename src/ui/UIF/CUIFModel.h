// Observable models: a model holds what a widget shows (a picture, texts, a number, flags) and
// tells its observers synchronously when it changes. The four provider hooks lend their
// providers: the model keeps them alive while it lives, and a caller that keeps one beyond the
// current call takes its own reference. The model neither owns nor counts its observers;
// notifyAll calls them in the order they were first attached. Observers may attach, detach or
// be destroyed while a notification runs: an observer detached during it is not called any
// more, one attached during it is called from the next notification on.
#pragma once

#include <vector>

#include "ui/UIF/IUIFReferenceCounted.h"

namespace UIF {

class IUIFBitmapProvider;
class IUIFNumericValueProvider;
class IUIFTextProvider;

// An observer of models; mixed into widgets and derived models. It is not counted and not a
// small object. The change carries no argument: an observer of several models reads them all.
class CUIFModelCB {
public:
    virtual ~CUIFModelCB();
    virtual void onModelChanged();
};

class CUIFModel : public IUIFReferenceCounted {
public:
    CUIFModel() = default;
    CUIFModel(const CUIFModel&) = delete;
    CUIFModel& operator=(const CUIFModel&) = delete;
    // A model destroyed while observers are attached drops its list.
    ~CUIFModel() override;

    virtual IUIFBitmapProvider* getBitmapProvider();
    virtual IUIFTextProvider* getLabelTextProvider();
    virtual IUIFNumericValueProvider* getNumericValueProvider();
    virtual IUIFTextProvider* getValueTextProvider();
    virtual void notifyAll();
    // Appends the observer unless it is attached already.
    virtual void attach(CUIFModelCB* observer);
    // Nothing when it is not attached.
    virtual void detach(CUIFModelCB* observer);

    bool isAttached(const CUIFModelCB* observer) const;

private:
    // Detached entries become null while a notification runs and are dropped after it.
    std::vector<CUIFModelCB*> m_observers;
    int m_notifying = 0;
    // Set to true when the model is destroyed inside notifyAll.
    bool* m_destroyed = nullptr;
};

}  // namespace UIF
