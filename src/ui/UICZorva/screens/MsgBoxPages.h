// The generated pages of the message box: the text-input page with its four keyboard cards and
// the language page with its twelve entries. Their rows come from the keys' building orders and
// layout tables and from the entry grid, so no key or entry is written out by hand.
#pragma once

#include <span>

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

// The rows of the text-input page (card value 5), depths counted from the page.
std::span<const Node> textInputPageNodes();

// The rows of the language page (card value 10), depths counted from the page.
std::span<const Node> languagePageNodes();

}  // namespace UICZorva::screens
