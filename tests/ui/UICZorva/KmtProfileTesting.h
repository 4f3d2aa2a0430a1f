// The fixture of the stitch-regulator profile page's tests: the window of KmtWindowTesting.h
// with stored profiles announced as the parameter set holds them, a recorder of the changes of
// 662 and the saves, and one of the requested tables and names.
#pragma once

#include "ui/UICZorva/KmtWindowTesting.h"

#include <sstream>

#include "ui/UIF/IUIFTextProvider.h"

namespace kmt_testing {

// The list tile of the common left bar (w5209).
constexpr int kProfileListTile[] = {29, 108 + 27};
// Row r's name on the screen: content (55, 0), frame (18, 47), list (27, 0), row y 43 (r - 1).
constexpr int kProfileRowX = 55 + 18 + 27 + 120;
constexpr int kProfileRowTop = 47 + 21;
// Row r's state icon: x 288 in the row.
constexpr int kProfileIconX = 55 + 18 + 27 + 288 + 25;

class KmtProfileTest : public KmtWindowTest {
protected:
    void SetUp() override
    {
        KmtWindowTest::SetUp();
        events = &makeOn<ChangeAndSaveLog>(tst, 662);
        tst.run([&] {
            events->subscribe();
            tables = new uici_testing::ChangeProbe({658, 659, 660, 661, 664, 665});
        });
    }
    void TearDown() override
    {
        tst.run([&] { delete tables; });
        KmtWindowTest::TearDown();
    }

    // The five tables as the parameter set announces them (a missing one is left out).
    void storeTables(const std::vector<std::string>* names, const std::vector<std::int32_t>* spi,
                     const std::vector<std::int32_t>* idle, const std::vector<std::int32_t>* limit,
                     const std::vector<double>* tensions)
    {
        const std::pair<std::int32_t, CVariant*> all[] = {
            {658, spi ? new CVariant(*spi) : nullptr},         {659, idle ? new CVariant(*idle) : nullptr},
            {660, limit ? new CVariant(*limit) : nullptr},     {661, tensions ? new CVariant(*tensions) : nullptr},
            {664, names ? new CVariant(*names) : nullptr}};
        for (const auto& [id, value] : all) {
            if (!value) continue;
            auto* parameter = new CParameter(id, nullptr, nullptr, nullptr);
            parameter->setDefault(value);
            announce(parameter);
        }
    }
    // n stored profiles, "P1" to "Pn", with the shipped stitches, idle speed and limit and the
    // tensions 0.5, 0.6, ...
    void store(int n)
    {
        std::vector<std::int32_t> spi, idle, limit;
        std::vector<double> tensions;
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            spi.push_back(10);
            idle.push_back(300);
            limit.push_back(1200);
            tensions.push_back(0.5 + 0.1 * i);
            names.push_back("P" + std::to_string(i + 1));
        }
        storeTables(&names, &spi, &idle, &limit, &tensions);
    }
    // The current profile with its name live, as the machine publishes it.
    void current(std::int32_t index)
    {
        announce(long_(662, index, 0, 4));
        announce(new CParameter(665, new CVariant("P" + std::to_string(index + 1)), nullptr, nullptr));
    }
    // The live settings as store() keeps them for profile i (what applying it makes of them).
    void live(int i)
    {
        set(646, 10);
        set(641, 300);
        set(307, 1200);
        set(14, 0.5 + 0.1 * i);
    }
    void liveName(const std::string& name) { announce(new CParameter(665, new CVariant(name), nullptr, nullptr)); }
    void openList()
    {
        showSewing();
        tap(kProfileListTile[0], kProfileListTile[1]);
        ticks(25);
        ASSERT_EQ(card("pageDeck"), 3);
    }
    // Per row: '.' hidden, 'o' shown, 's' shown with the selected background.
    std::string rows()
    {
        std::string marks;
        ui.run([&] {
            settleHere();
            for (int r = 1; r <= 5; ++r) {
                UIF::CUIFWidget* row = find(("profile.row" + std::to_string(r)).c_str());
                marks += !row ? '?' : !row->isVisible() ? '.' : row->getStateIndex() == 2 ? 's' : 'o';
            }
        });
        return marks;
    }
    bool enabled(const char* id)
    {
        bool result = false;
        ui.run([&] { result = widget(id).isEnabled(); });
        return result;
    }
    bool addEnabled() { return enabled("w5271"); }
    std::vector<std::string> sentSoFar()
    {
        settle();
        return events->take();
    }
    // The widget's value text, "" for none.
    std::string textOf(const char* id)
    {
        std::string text;
        ui.run([&] {
            UIF::CUIFPresentationModel* model = widget(id).getPresentationModel();
            UIF::IUIFTextProvider* provider = model ? model->getValueTextProvider() : nullptr;
            if (provider && provider->getText()) text = provider->getText();
        });
        return text;
    }
    // The widget's model value.
    float numberOf(const char* id)
    {
        float value = -1.0f;
        ui.run([&] {
            auto* model = dynamic_cast<UIF::CUIFValueModel*>(widget(id).getPresentationModel());
            if (model) value = model->getValue();
        });
        return value;
    }
    // The requests of the tables and the name since the last call, "<id>: a|b|c" (a name
    // "<id>: text").
    std::vector<std::string> tableRequests()
    {
        settle();
        std::vector<std::string> lines;
        const auto all = tables->requests();
        for (std::size_t i = std::exchange(seenTables, all.size()); i < all.size(); ++i) {
            const auto& request = all[i];
            const CVariant* value = request->getValue(CParameter::Temp, true);
            std::ostringstream line;
            line << request->getId() << ":";
            const char* separator = " ";
            auto put = [&](const auto& item) {
                line << separator << item;
                separator = "|";
            };
            switch (value->getType()) {
            case CVariant::StringVector:
                for (const auto& item : value->getStringVector()) put(item);
                break;
            case CVariant::LongVector:
                for (auto item : value->getLongVector()) put(item);
                break;
            case CVariant::DoubleVector:
                for (auto item : value->getDoubleVector()) put(item);
                break;
            case CVariant::String: put(value->getString()); break;
            default: put(value->getDouble()); break;
            }
            lines.push_back(line.str());
        }
        return lines;
    }

    ChangeAndSaveLog* events = nullptr;
    uici_testing::ChangeProbe* tables = nullptr;
    std::size_t seenTables = 0;
};

}  // namespace kmt_testing
