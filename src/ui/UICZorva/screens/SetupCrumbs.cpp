/*
 * Writes the breadcrumb rows of a setup page into its CScreenRows. The level and look of a step
 * back come from one table, and crumbX places both these steps and the page's own, so they line
 * up.
 */
#include "ui/UICZorva/screens/SetupCrumbs.h"

#include "ui/UICZorva/screens/ScreenRows.h"

namespace UICZorva::screens {

namespace {

// The x of a step on its level.
constexpr int crumbX(int level)
{
    // A step is 53 wide but the next starts 49 further on, so neighbours overlap by 4 pixels.
    return 7 + 49 * level;
}

struct CCrumbStepRow {
    CCrumbStep step;
    int level;
    const char* attrs;
};

constexpr CCrumbStepRow kCrumbStepRows[] = {
    {CCrumbStep::Setup, 0, "status look=stepFrame release"},
    {CCrumbStep::Machine, 1, "look=machineStep"},
    {CCrumbStep::Info, 2, "look=infoStep"},
    {CCrumbStep::Service, 2, "look=serviceStep"},
    {CCrumbStep::Light, 2, "look=lightStep"},
};

}  // namespace

void addCrumbStep(CScreenRows& rows, CCrumbStep step, const std::string& id, const char* look)
{
    for (const CCrumbStepRow& row : kCrumbStepRows) {
        if (row.step != step) continue;
        rows.add(1, id, "button", crumbX(row.level), 5, 53, 36, look ? std::string("look=") + look : std::string(row.attrs));
        // The picture panel is added for the setup step even when look replaces the button's own.
        if (step == CCrumbStep::Setup) rows.add(2, "", "panel", 0, 3, 53, 30, "look=setupStep");
    }
}

void addOwnCrumb(CScreenRows& rows, int level, const std::string& id, const std::string& look, int slide)
{
    rows.add(1, "", "panel", crumbX(level), 5, 53, 36, level < 3 ? "status look=stepFrame" : "status look=plain");
    std::string attrs = "look=" + look;
    if (slide != 0) attrs += " show=fader(0, " + std::to_string(slide) + ", 0, 1, 500, 2)";
    rows.add(2, id, "panel", 0, 0, 53, 36, attrs);
}

}  // namespace UICZorva::screens
