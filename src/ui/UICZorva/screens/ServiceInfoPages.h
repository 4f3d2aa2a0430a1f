// The "1 Service Info" page of the service window (card 4 of the service menu deck): the
// service info deck with its menu card, the save and load page, the log page, the dealer and
// customer pages and the readout pages of the machine data; and the script pages (cards 5 to 7
// of the service menu deck): the run-on-touch script list, the shared script list with its
// runner card, and the placeholder page. The readout rows and the technical notes come from
// (caption, parameter, y) tables.
//
// Words over the base vocabulary (the service window's words sit on these):
//   models   traceLog the window's trace log; runScripts(s) a new list of the fixed archive's
//            scripts that runs a script when its entry is touched; sharedScripts the window's
//            shared script list, selectedScript and scriptStartStop its selected-file and
//            start/stop models
//   actions  traceSnapshot, traceWrite the trace log's snapshot and its write to
//            "PC_CARD\log.txt"; dealerFile fill the dealer lines from "PC_CARD\dealerdata.txt";
//            editParam(i) the letter-keyboard edit box of the parameter; resetLanguage one
//            command that sets parameter 138 to "Undefined" and then saves the parameters
//
// No confirmation precedes a script run: the list shows only the members of the fixed
// archives, and a second touch stops the running script.
#pragma once

#include <span>
#include <vector>

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

class CVocabulary;

// The rows of card 4 and of cards 5 to 7 of the service menu deck, at the deck's card depth.
std::vector<Segment> serviceInfoSegments();
std::vector<Segment> serviceScriptSegments();
std::span<const LookDef> serviceInfoLooks();
const CVocabulary& serviceInfoWords();
// The command text the language reset runs.
const char* resetLanguageCommand();

}  // namespace UICZorva::screens
