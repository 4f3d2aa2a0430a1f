// The last cards of the service test deck: "4b Front Handles" (sub-mode 168) and "4b Rear
// Handles" (169), shown when the machine enters their sub-mode. Each shows whether its handle
// set is connected (and, in front, the safety switch), green with the ON picture while the
// flag is set, and four fields that turn green while their handle button is held, left to
// right the key codes 2, 3, 1, 4 in front and 7, 5, 0, 6 at the rear. The rear page's fields
// stand 29 pixels further right.
//
// The looks and the key-state model are those of the handle test pages ("4b Buttons").
#include "ui/UICZorva/screens/ServiceTestPage.h"

#include <string>
#include <vector>

namespace UICZorva::screens {

namespace {

struct CHandleKeyPage {
    const char* prefix;
    int subMode;
    const char* title;
    const char* connected;
    int connectedParameter;
    int x;                // of the state fields and the frame
    int keyCodes[4];      // of the fields, left to right
    int safetyParameter;  // 0: no safety field
};

constexpr CHandleKeyPage kServiceHandleKeyPages[] = {
    {"frontHandles", 168, "4b Front Handles", "Front connected", 650, 111, {2, 3, 1, 4}, 677},
    {"rearHandles", 169, "4b Rear Handles", "Rear connected", 676, 140, {7, 5, 0, 6}, 0},
};

CServiceTestPage* handleKeyPage(const CHandleKeyPage& h)
{
    const std::string prefix = h.prefix;
    auto* p = new CServiceTestPage(prefix + "Page", h.subMode);
    p->title(1, h.title);
    p->ok(1, prefix + "Ok");
    p->add(1, prefix + "Connected", "panel", h.x, 58, 205, 42,
           "model=param(" + std::to_string(h.connectedParameter) + ") look=handleConnectionLamp('" + h.connected + "')");
    p->add(1, prefix + "Keys", "panel", h.x, 105, 205, 88, "status look=handleFrame");
    constexpr int kFieldX[4] = {9, 54, 112, 157};
    constexpr const char* kFieldMark[4] = {"I", "II", "II", "I"};
    for (int i = 0; i < 4; ++i) {
        p->add(2, prefix + "Key" + std::to_string(i), "panel", kFieldX[i], 22, 40, 40,
               "model=keyState(" + std::to_string(h.keyCodes[i]) + ") look=handleKeyLamp(" + kFieldMark[i] + ")");
    }
    if (h.safetyParameter) {
        p->add(1, prefix + "Safety", "panel", h.x, 199, 205, 42,
               "model=param(" + std::to_string(h.safetyParameter) + ") look=handleConnectionLamp('Safety Switch')");
    }
    p->esc(1, prefix + "Esc");
    return p;
}

std::vector<Segment> serviceHandleKeyCards()
{
    static const std::vector<CServiceTestPage*>* pages = [] {
        auto* all = new std::vector<CServiceTestPage*>;
        for (const CHandleKeyPage& h : kServiceHandleKeyPages) all->push_back(handleKeyPage(h));
        return all;
    }();
    std::vector<Segment> segments;
    for (const CServiceTestPage* page : *pages) segments.push_back(page->segment());
    return segments;
}

const CServiceTestPages kServiceHandleKeyGroup(37, &serviceHandleKeyCards);

}  // namespace

}  // namespace UICZorva::screens
