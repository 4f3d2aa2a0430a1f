// The parameters a screen description binds: every parameter-id argument (signature letter
// 'p') of the references of its widgets and its wiring, and the parameters that the models of
// its words read by themselves (CModelWord::reads). A parameter that a widget's model or enable
// reference names, at any depth, is shown by that widget; one that only its actions name is
// set or read by what the widget does. The list docs/display-parameters.md is made from these
// uses of every registered description.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace UICZorva::screens {

struct Description;

struct CParameterUse {
    std::int32_t id = 0;
    // The widget's id (or "#N"), "wiring" for the description's own wiring records.
    std::string widget;
    // The word whose argument or model names the parameter.
    std::string word;
    bool shown = false;
};

// In node order, each reference's uses in the order written.
std::vector<CParameterUse> parameterUses(const Description& description);

}  // namespace UICZorva::screens
