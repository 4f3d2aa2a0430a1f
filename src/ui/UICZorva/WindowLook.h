// The plain look of the display's own windows until the main UI's pages exist: filled aspects,
// framed text panels and labelled buttons.
#pragma once

#include <cstdint>

namespace UIF {
class CUIFActionButton;
class CUIFPanel;
class CUIFPresentationModel;
class CUIFVisualAspect;
class IUIFActionCB;
}  // namespace UIF

namespace UICZorva {

UIF::CUIFVisualAspect* filledAspect(std::uint32_t fill, std::uint32_t frame, std::int32_t style, std::int32_t index = 0);
// A grey button (blue while pressed, pale while disabled) with a label and a click action.
UIF::CUIFActionButton* labelledButton(int left, int top, int width, int height, const char* label, UIF::IUIFActionCB* action);
// A panel that shows the model's value text in black on the fill colour.
UIF::CUIFPanel* textPanel(int left, int top, int width, int height, UIF::CUIFPresentationModel* model, std::uint32_t fill);

}  // namespace UICZorva
