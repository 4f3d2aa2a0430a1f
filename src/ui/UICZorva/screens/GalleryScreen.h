// The gallery: a screen description that uses every widget kind and every form of the look
// notation once (frame styles 1 to 8, fills with and without alpha, the cyan substitution,
// named and model pictures, another transparent colour, fixed and model texts, both placement
// forms and reserve, derived and replaced states, a look family with a base and arguments),
// decks in selection modes 0, 1 and 2 with a popup card and paging buttons, a list with its
// scroll buttons and page text, bar graphs, value buttons and an HTML panel. It is the
// reference for screen authors and the engine's own test picture; it is checked at start-up
// with every other description.
#pragma once

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

const Description& galleryScreen();

}  // namespace UICZorva::screens
