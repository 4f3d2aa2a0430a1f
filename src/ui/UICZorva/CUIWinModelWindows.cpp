#include "ui/UICZorva/CUIWinModelWindows.h"

#include "ui/UICUtil/CUIModelExceptions.h"
#include "ui/UICUtil/CUIModelMaintenance.h"
#include "ui/UICUtil/CUIModelViolatedConditions.h"
#include "platform/peg/PegFont.h"
#include "ui/UICZorva/WindowLook.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFList.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"

namespace UICZorva {

namespace {

using L = CModelWindowLayout;

UIF::CUIFPresentationModel* fixedText(const char* text)
{
    return new UIF::CUIFSimpleTextPresentationModel(text, false);
}

// The screen with the window's frame and title; the parts go onto the screen.
UIF::CUIFPanel* window(const char* title, std::uint32_t colour)
{
    auto* screen = new UIF::CUIFPanel(0, 0, 480, 272, 0, 0);
    screen->setAspect(filledAspect(0xE8ECF0, 0xE8ECF0, 0));
    auto* frame = new UIF::CUIFPanel(L::kLeft, L::kTop, L::kWidth, L::kHeight, 0, 0);
    frame->setAspect(filledAspect(0xFFFFFF, colour, 3));
    screen->Add(frame, false);
    screen->Add(textPanel(L::kLeft, L::kTop, L::kWidth, L::kTitleHeight, fixedText(title), colour), false);
    return screen;
}

// The first rows of a list model, each showing its entry's text.
UIF::CUIFList* rows(UIF::CUIFValueModel* model)
{
    const int width = L::kWidth - 20;
    auto* list = new UIF::CUIFList(L::kLeft + 10, L::kRowTop, width, L::kRows * (L::kRowHeight + L::kRowGap), model, 0, 0);
    for (int i = 0; i < L::kRows; ++i) {
        auto* row = new UIF::CUIFActionButton(0, i * (L::kRowHeight + L::kRowGap), width, L::kRowHeight, 0, 0);
        for (std::int32_t index : {0, 2, 6}) {
            UIF::CUIFVisualAspect* aspect = filledAspect(0xF4F4F4, 0xA0A0A0, 2, index);
            aspect->valueText()->textColor().setRGBValue(0x000000);
            aspect->valueText()->font() = &PegFont16;
            row->setAspect(aspect);
        }
        list->addItem(row);
    }
    return list;
}

}  // namespace

PegThing* CUIWinExceptions::createContent()
{
    UIF::CUIFPanel* screen = window("Machine exceptions", L::kExceptionsTitle);
    screen->Add(rows(getModelExceptions()), false);
    screen->Add(labelledButton(L::kOkLeft, L::kButtonTop, L::kButtonWidth, L::kButtonHeight, "OK",
                              getModelExceptions()->getActionConfirmOK()),
               false);
    return screen;
}

PegThing* CUIWinViolatedConditions::createContent()
{
    UICUtil::CUIModelViolatedConditions* model = getModelViolatedConditions();
    UIF::CUIFPanel* screen = window("Please check", L::kConditionsTitle);
    screen->Add(rows(model), false);
    UIF::CUIFActionButton* ok =
        labelledButton(L::kOkLeft, L::kButtonTop, L::kButtonWidth, L::kButtonHeight, "OK", model->getActionConfirmOK());
    ok->setModel(model->getModelNeedsUserConfirmation());
    screen->Add(ok, false);
    screen->Add(labelledButton(L::kCancelLeft, L::kButtonTop, L::kButtonWidth, L::kButtonHeight, "Cancel",
                              model->getActionConfirmCancel()),
               false);
    return screen;
}

PegThing* CUIWinMaintenance::createContent()
{
    UICUtil::CUIModelMaintenance* model = getModelMaintenance();
    UIF::CUIFPanel* screen = window("Service", L::kMaintenanceTitle);
    const char* due = model->getState() == UICUtil::CUIModelMaintenance::kMaintenanceDue ? "Maintenance is due."
                                                                                         : "Lubrication is due.";
    screen->Add(textPanel(L::kLeft + 10, L::kRowTop, L::kWidth - 20, L::kRowHeight, fixedText(due), 0xFFFFFF), false);
    screen->Add(labelledButton(L::kOkLeft, L::kButtonTop, L::kButtonWidth, L::kButtonHeight, "Confirm",
                              model->getActionConfirmMaintenance()),
               false);
    screen->Add(labelledButton(L::kCancelLeft, L::kButtonTop, L::kButtonWidth, L::kButtonHeight, "Later", getCloseAction()), false);
    return screen;
}

PegThing* CUIWinBobbinWinderSpeed::createContent()
{
    UIF::CUIFPanel* screen = window("Bobbin winder", L::kBobbinWinderTitle);
    screen->Add(textPanel(L::kLeft + 10, L::kRowTop, L::kWidth - 20, L::kRowHeight, fixedText("The bobbin winder is on."), 0xFFFFFF),
               false);
    screen->Add(labelledButton(L::kOkLeft, L::kButtonTop, L::kButtonWidth, L::kButtonHeight, "Close", getCloseAction()), false);
    return screen;
}

}  // namespace UICZorva
