// The drawing rules of the picture maker, one per kind of the picture table:
//   plate    a key or button plate that a widget draws its label or value on: a face with a
//            light edge and a shadow; state=pressed darker and set in, its sign kept (a dark ink
//            darker with it), state=selected in the face given (the screen's highlight
//            colour), state=disabled greyed; the face is
//            left plain where the widget writes, a sign (sign=, signat=) only where it does not;
//            shape=bare draws no face, only the sign, in an ink the widget's text reads on;
//            text= writes a name beside a sign at the left (a picture the widget shows alone)
//   icon     a pictogram (sign=) in its ink, on a disc or plate of its own where back= says, with
//            a rim of its own (outline=) where it lies on light and dark grounds
//   warning  a numbered message picture: the warning sign beside the sign of the part concerned
//   panel    a background, bar, tab or frame: fills, shades and edges in the looks' colours;
//            area= draws it in part of the picture only, hole= leaves a window clear, ticks= a scale
//   test     a service test picture: colour bars and grey ramp (rgb), black and white (bw),
//            the machine with its sensor places (machine)
// Colours are "R,G,B"; a picture whose screens draw red as transparent says clear=red.
#pragma once

#include <string>

#include "Canvas.h"
#include "Glyphs.h"
#include "PictureTable.h"

namespace pictures {

// Draws the entry; false with the reason when an argument is missing or wrong.
bool drawEntry(const TableEntry& entry, const Glyphs& glyphs, Canvas& canvas, std::string& error);
// The colour the screens leave out of the entry's picture.
Colour transparentOf(const TableEntry& entry);
// "R,G,B" read into the colour.
bool readColour(const std::string& text, Colour& colour);

}  // namespace pictures
