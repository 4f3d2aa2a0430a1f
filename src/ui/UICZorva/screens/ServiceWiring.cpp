#include "ui/UICZorva/screens/ServiceWiring.h"

#include <deque>
#include <string>
#include <vector>

namespace UICZorva::screens {

namespace {

using Kind = CServiceWiringRow::Kind;

constexpr CServiceWiringRow kServiceWiringRows[] = {
    // The main menu and the menu pages "2 Display", "4 Signals", "6 Adjustments".
    {1, "main2", Kind::Card, "menuDeck", 1},
    {2, "main3", Kind::Card, "menuDeck", 8},
    {3, "main5", Kind::Card, "menuDeck", 9},
    {4, "main6", Kind::Card, "menuDeck", 3},
    {5, "main1", Kind::Card, "menuDeck", 4},
    {6, "main4", Kind::Card, "menuDeck", 2},
    {7, "displayBack", Kind::Card, "menuDeck", 0},
    {8, "signalsBack", Kind::Card, "menuDeck", 0},
    {9, "adjBack", Kind::Card, "menuDeck", 0},
    {10, "adj_j", Kind::Card, "adjDeck", 2},
    // The arrow of card 1 takes the deck's hold from the one of card 0.
    {11, "adjPrevious", Kind::Previous, "adjDeck"},
    {12, "adjNext", Kind::Next, "adjDeck"},
    {13, "adjPrevious1", Kind::Previous, "adjDeck"},
    {14, "adjBack1", Kind::Card, "adjDeck", 0},
    {15, "adjBack2", Kind::Card, "adjDeck", 0},
    {16, "adjBack3", Kind::Card, "adjDeck", 0},
    // "1 Service Info" and its pages.
    {17, "info_a", Kind::Card, "infoDeck", 5},
    {18, "info_b", Kind::Card, "infoDeck", 6},
    {19, "info_c", Kind::Card, "infoDeck", 7},
    {20, "info_d", Kind::Card, "infoDeck", 8},
    {21, "info_j", Kind::Card, "infoDeck", 2},
    {22, "info_h", Kind::Card, "infoDeck", 4},
    {23, "info_i", Kind::Card, "infoDeck", 3},
    {24, "info_e", Kind::Card, "infoDeck", 9},
    {25, "infoBack", Kind::Card, "menuDeck", 0},
    {26, "saveLoadBack", Kind::Card, "infoDeck", 0},
    {27, "logBack", Kind::Card, "infoDeck", 0},
    {28, "dealerBack", Kind::Card, "infoDeck", 0},
    {29, "customerBack", Kind::Card, "infoDeck", 0},
    {30, "informationBack", Kind::Card, "infoDeck", 0},
    {31, "versionsPrevious", Kind::Previous, "versionsDeck"},
    {32, "versionsNext", Kind::Next, "versionsDeck"},
    {33, "versionsBack", Kind::Card, "infoDeck", 0},
    {34, "timesBack", Kind::Card, "infoDeck", 0},
    {35, "stitchesBack", Kind::Card, "infoDeck", 0},
    {36, "kmtBack", Kind::Card, "infoDeck", 0},
    // The script pages.
    {37, "scriptsBack", Kind::Card, "menuDeck", 0},
    {38, "sharedBack", Kind::Card, "menuDeck", 0},
    {39, "shared0", Kind::Card, "sharedDeck", 1},
    {40, "shared1", Kind::Card, "sharedDeck", 1},
    {41, "shared2", Kind::Card, "sharedDeck", 1},
    {42, "shared3", Kind::Card, "sharedDeck", 1},
    {43, "runnerBack", Kind::Card, "sharedDeck", 0},
    {44, "notImplementedBack", Kind::Card, "menuDeck", 0},
};

// The menus "3 Sensors" and "5 Motors", then the decks of the test pages "4i Speaker", "6g Reset
// All Settings" and the lubrication page; the OK of the lubrication reset question shows card 0
// after its own action.
constexpr CServiceWiringRow kServiceLaterWiringRows[] = {
    {45, "sensorsBack", Kind::Card, "menuDeck", 0},
    {46, "motorsBack", Kind::Card, "menuDeck", 0},
    {47, "speakerStart", Kind::Card, "speakerDeck", 1},
    {48, "speakerStop", Kind::Card, "speakerDeck", 0},
    {49, "resetAsk", Kind::Card, "resetDeck", 1},
    {50, "lubricationReset", Kind::Card, "lubricationResetDeck", 1},
    {51, "lubricationResetEsc", Kind::Card, "lubricationResetDeck", 0},
    {52, "lubricationResetOk", Kind::Card, "lubricationResetDeck", 0},
    {53, "lubricationPrevious", Kind::Previous, "lubricationDeck"},
    {54, "lubricationNext", Kind::Next, "lubricationDeck"},
};

std::string wiringRecord(const CServiceWiringRow& row)
{
    switch (row.kind) {
    case Kind::Card:
        return "nav(" + std::string(row.widget) + ", " + row.deck + ", " + std::to_string(row.card) + ")";
    case Kind::Previous:
        return "previous(" + std::string(row.deck) + ", " + row.widget + ")";
    case Kind::Next:
        return "next(" + std::string(row.deck) + ", " + row.widget + ")";
    }
    return {};
}

}  // namespace

std::span<const CServiceWiringRow> serviceWiringRows() { return kServiceWiringRows; }

std::span<const CServiceWiringRow> serviceLaterWiringRows() { return kServiceLaterWiringRows; }

std::span<const char* const> serviceWiring()
{
    static const std::vector<const char*>* records = [] {
        static std::deque<std::string> texts;
        auto* out = new std::vector<const char*>;
        const auto add = [&](const std::string& text) { out->push_back(texts.emplace_back(text).c_str()); };
        for (const CServiceWiringRow& row : kServiceWiringRows) add(wiringRecord(row));
        for (const CServiceWiringRow& row : kServiceLaterWiringRows) add(wiringRecord(row));
        // While the root is shown, one press of virtual function 46 asks for the stitch
        // regulation; two within 350 ms do nothing.
        add("vfRoute(root, 46, singlePress(sysMode(6, 0)))");
        return out;
    }();
    return *records;
}

}  // namespace UICZorva::screens
