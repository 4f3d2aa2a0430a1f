// A text dump of a built screen, for review and for golden files: one line per widget in tree
// order (the cards of a deck in card order, shown or not), indented by depth, each with its
// place among its parent's children, its node (id or "#N"), framework class, absolute
// rectangle, the kit status 0x8000, the switches, the model reference, the look as applied
// (its use and its aspects in the look notation) with the states the widget holds aspects for,
// its action references and the wiring that names it. A widget of no node (a list's own
// entries) is marked so.
#pragma once

#include <string>

namespace UICZorva::screens {

class CBuiltScreen;

std::string dumpScreen(const CBuiltScreen& built);

}  // namespace UICZorva::screens
