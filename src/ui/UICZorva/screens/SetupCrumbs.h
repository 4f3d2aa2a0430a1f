// The breadcrumb of the setup pages: at the top left a row of steps, each a button back to a
// page above this one, and after them the page's own step. The steps' rows are written once,
// in one table; a page adds each step where its building order has it, at depth 1 under the
// page panel. Where a step leads is wired with the page switches (SetupWiring.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace UICZorva::screens {

class CScreenRows;

// The pages a step leads back to: the setup menu (level 0), the machine settings (level 1), the
// info, service or light menu (level 2).
enum class CCrumbStep : std::uint8_t { Setup, Machine, Info, Service, Light };

// A step back, the button with the id; the setup step holds its picture in a child panel. look
// replaces the step's own look when given.
void addCrumbStep(CScreenRows& rows, CCrumbStep step, const std::string& id, const char* look = nullptr);

// The page's own step on level 1 to 3 (x 56, 105 or 154): its frame (a plain one on level 3)
// and in it the step with the id and the look, sliding in from the left by slide pixels each
// time it shows (not for 0).
void addOwnCrumb(CScreenRows& rows, int level, const std::string& id, const std::string& look, int slide);

}  // namespace UICZorva::screens
