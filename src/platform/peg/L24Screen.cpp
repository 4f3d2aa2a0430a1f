/*
 * Fixes three bytes a pixel; LPackedScreen does the buffer work.
 */
#include "platform/peg/L24Screen.h"

L24Screen::L24Screen(const PegRect& rect) : LPackedScreen(rect, 3) {}
