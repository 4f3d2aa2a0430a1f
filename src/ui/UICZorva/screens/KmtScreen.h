// The screen of stitch-regulated sewing, built by the stitch-regulator window (CUIWinKMT.h):
// the root on the wallpaper, the screen deck on the sewing sub-application's active flag (the
// sewing card, or the busy card with its hourglass), the dialog deck with the sewing area, the
// page deck of the five full pages on a fader model, and on the sewing page the right-hand deck
// (sliding in and out by 300 pixels) with the mode deck on the stitch-regulator mode, the left
// column with its stitch marks and toggles, and the common left bar, one copy on each page;
// over the dialog deck the fabric-too-fast overlay (empty, so touches pass, while no warning).
// While the sewing card is shown, virtual function 46 is a single press (stop the run control,
// then the setup's home) or, twice within 350 ms, function 39.
//
// The window's words over the base vocabulary (ScreenVocabulary.h):
//   models   active the sub-application's active flag; kmtMode the stitch-regulator mode;
//            profile the user profiles; profileParam(i) a profile's model of a live setting;
//            driveRunning; fabricTooFast the sewing UI's warning; modifiedPercentage(v, i) the
//            deviation of v from its default in percent (i: animated); realStitch the stitch
//            marks of parameter 646
//   actions  sewMode(i, i) ask for the system mode; stopUSC(a) stop the run control, then a;
//            doublePress(a, a) single or double press; editParameter(i, i) edit a parameter in a
//            message box of the layout
//            stopUSCOnly stop the run control, nothing after it; newProfile append a copy of the
//            current profile and make it current; saveProfile(i), deleteProfile(i) store or
//            remove profile i (-1 the current one); changeParam(i) edit the parameter in an
//            entry box and send what is confirmed
//   models   profileName(i) the stored name of profile i; profileActionEnabled(i) whether the
//            profile action of that kind (0 add, 1 delete, 2 save) can run
//   models   observables(s) the trace observables of that name; activeHandleType;
//            emptyBobbin(v, v) -1 while the monitor (second) is on and the fill (first) is empty
//   wiring   vfRoute(w, i, a) route virtual function i to the action while the widget is
//            shown (pushed by its show action, taken off by identity by its hide action)
#pragma once

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

class CVocabulary;

const Description& kmtScreen();
const CVocabulary& kmtWords();

// The four mode pages (cards 0 to 3 of the mode deck), their nodes counted from depth 0.
std::span<const Node> kmtModePage(int mode);
// The handle-key function bar of the right-hand panel, its nodes counted from depth 0.
std::span<const Node> kmtKeyBar();
// The five function pages of the dialog deck (cards 1 to 5), their nodes counted from depth 0.
std::span<const Node> kmtFunctionPages();
// The content of a full page of the page deck (card 1 tension, 2 bobbin, 3 profiles, 4 filter set;
// empty for the others), its nodes counted from the page's depth plus one.
std::span<const Node> kmtPageContent(int card);
// The profile editing card, card 1 of the profile page's deck, its nodes counted from depth 0.
std::span<const Node> kmtProfileCard();

}  // namespace UICZorva::screens
