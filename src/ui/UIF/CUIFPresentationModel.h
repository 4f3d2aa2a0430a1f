// A model that also carries the display state of a widget: active, enabled, selected, visible
// and a context-help topic, with a hook that lets the model adjust a widget before it draws.
// The defaults store nothing; a model that stores the flags overrides the pairs and notifies
// its observers when a stored flag changes.
#pragma once

#include "ui/UIF/CUIFModel.h"

namespace UIF {

class CUIFWidget;

class CUIFPresentationModel : public CUIFModel {
public:
    // The context-help page name, or null (widgets without a topic use the model's).
    virtual const char* getHelpTopic();
    virtual bool isActive();
    virtual bool isEnabled();
    virtual bool isSelected();
    virtual bool isVisible();
    // Called by a bound widget with itself each time it draws, before it draws its aspects.
    virtual void customizeWidget(CUIFWidget* widget);
    virtual void setActive(bool active);
    virtual void setEnabled(bool enabled);
    virtual void setSelected(bool selected);
    virtual void setVisible(bool visible);
};

}  // namespace UIF
