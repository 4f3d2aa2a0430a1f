// The pictograms of the picture maker, drawn into a square box: icons of the icon font by name
// ("i:home"), a text in the bold face ("t:ESC"), and the machine's own signs as vector shapes
// (presser foot up and down, needle up and down, bobbin, thread spool, tension dial, stitch
// length and width, feed dog, the stitch-regulator foot, hoop, sewing machine, warning sign,
// sewing, half stitch, threader, bobbin winder, black and white test screen).
#pragma once

#include <string>

#include "Canvas.h"
#include "Glyphs.h"

namespace pictures {

// False when the sign names nothing known.
bool knownSign(const Glyphs& glyphs, const std::string& sign);
// Draws the sign centred on (cx, cy) within a square of the size.
void drawSign(Canvas& canvas, const Glyphs& glyphs, const std::string& sign, double cx, double cy, double size, Colour ink);

}  // namespace pictures
