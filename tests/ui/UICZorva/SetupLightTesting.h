// The fixture of the reset, calibration and light pages of the setup window: the setup window's
// fixture with the brightness, light and display parameters announced as the shipped set gives
// them, recorders of their change requests, of the resets to factory and of the stitch-setting
// resets on the bus, and the touch calibration connected to its simulation.
#pragma once

#include "ui/UICZorva/SetupWindowTesting.h"

#include <mutex>

#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/SewMessages.h"
#include "ui/UICStp/TraceChannel.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "ui/UICZorva/CUISubAppSetup.h"

namespace setup_light_testing {

using setup_testing::CParameter;
using setup_testing::CVariant;

// The brightness parameters: value range and default, as shipped.
struct Level {
    std::int32_t id;
    std::int32_t min;
    std::int32_t max;
    std::int32_t def;
};
constexpr Level kDisplayLevel{75, 20, 100, 80};
constexpr Level kSewingLevel{321, 10, 100, 70};
constexpr Level kBlackLevel{685, 10, 100, 50};

// Machine-settings menu tiles and the matrix tile that leads there.
constexpr int kMachineTile[] = {240, 208};
constexpr int kLightingTile[] = {240, 100};
constexpr int kCalibrationTile[] = {390, 100};
constexpr int kResetTile[] = {90, 208};

class ResetLog : public PARI::CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactoryReceiver {
public:
    void receive(const PARI::CMsgPARResetParameterToFactory& m) override
    {
        std::lock_guard lock(mutex);
        scopes.push_back(m.getAppScope());
    }
    std::vector<std::int32_t> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(scopes, {});
    }

private:
    std::mutex mutex;
    std::vector<std::int32_t> scopes;
};

// The stitch-setting resets on the bus (layer, second value).
class SewResets : public MSBI::CMsgHandler {
public:
    SewResets() { setAccepting(MSBI::kMsgSewResetStitchSettings, true); }
    std::string getName() const override { return "SEWRESET"; }
    void onMsgSewResetStitchSettings(const MSBI::CMsgSewResetStitchSettings& m) override
    {
        std::lock_guard lock(mutex);
        resets.emplace_back(m.getLayer(), m.getSecondValue());
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(resets, {});
    }

private:
    std::mutex mutex;
    std::vector<std::pair<std::int32_t, std::int32_t>> resets;
};

class SetupLightTest : public setup_testing::SetupWindowTest {
protected:
    void SetUp() override
    {
        SetupWindowTest::SetUp();
        if (HasFatalFailure()) return;
        UICStp::traceChannel().setLevel(TCSI::Level::Info);
        resets = &makeOn<ResetLog>(tst);
        tst.run([&] {
            resets->subscribe();
            probe = new uici_testing::ChangeProbe({75, 321, 322, 645, 685, 686});
        });
        ASSERT_TRUE(sewResets.subscribe(5));
        for (const Level& level : {kDisplayLevel, kSewingLevel, kBlackLevel}) setLevel(level, level.def);
        for (std::int32_t id : {322, 644, 686}) setOn(id, false);
        setDisplay(0);
        ui.run([&] { ASSERT_TRUE(setup->getCalibrateTouchAction()->connect()); });
    }
    void TearDown() override
    {
        sewResets.unsubscribe();
        tst.run([&] { delete probe; });
        UICStp::traceChannel().resetLevel();
        SetupWindowTest::TearDown();
    }

    void setLevel(const Level& level, std::int32_t value)
    {
        CParameter* parameter = long_(level.id, level.def, level.min, level.max);
        parameter->setTemp(new CVariant(value));
        announce(parameter);
    }
    void setOn(std::int32_t id, bool on)
    {
        auto* parameter = new CParameter(id, new CVariant(false), new CVariant(false), new CVariant(true));
        parameter->setTemp(new CVariant(on));
        announce(parameter);
    }
    void setDisplay(std::int32_t display)
    {
        CParameter* parameter = long_(645, 0, 0, 1);
        parameter->setTemp(new CVariant(display));
        announce(parameter);
    }
    void tapAt(const int (&point)[2]) { tap(point[0], point[1]); }
    // The machine-settings menu from the matrix.
    void openMachineMenu()
    {
        enter(1);
        tapAt(kMachineTile);
        ASSERT_EQ(scard("menuDeck"), 6);
        ASSERT_EQ(scard("machineDeck"), 0);
    }
    // The change requests of the parameter since the last look at the requests (those of the
    // other parameters are forgotten with them).
    std::vector<double> requests(std::int32_t id)
    {
        settle();
        std::vector<double> values;
        const auto all = probe->requests();
        for (std::size_t i = m_seen; i < all.size(); ++i) {
            if (all[i]->getId() == id) values.push_back(all[i]->getValue(CParameter::Temp, true)->getDouble());
        }
        m_seen = all.size();
        return values;
    }
    // Forgets the requests so far.
    void forgetRequests()
    {
        settle();
        m_seen = probe->requests().size();
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> busResets()
    {
        settle();
        if (!busRunner) busRunner = &make<thread_manager_testing::OnThread>(bus->getThread());
        EXPECT_TRUE(busRunner->run([] {}));
        return sewResets.take();
    }
    // The deletions of the personal programs traced so far.
    int deletions() { return countLines("UICStp", "CUIActionStpDeletePersonalSewingProgram: delete, scope 12"); }
    bool calibrating(UICZorva::CUIActionCalibrateTouch::EState state)
    {
        bool in = false;
        ui.run([&] { in = setup->getCalibrateTouchAction()->isIn(state); });
        return in;
    }
    // The centre of a widget in display coordinates.
    PegPoint centreOf(const char* id)
    {
        PegPoint centre{};
        ui.run([&] {
            const PegRect& r = swidget(id).mReal;
            centre = PegPoint{std::int16_t((r.wLeft + r.wRight + 1) / 2), std::int16_t((r.wTop + r.wBottom + 1) / 2)};
        });
        return centre;
    }
    void tapOn(const char* id)
    {
        const PegPoint p = centreOf(id);
        tap(p.x, p.y);
    }

    ResetLog* resets = nullptr;
    SewResets sewResets;
    uici_testing::ChangeProbe* probe = nullptr;
    thread_manager_testing::OnThread* busRunner = nullptr;

private:
    std::size_t m_seen = 0;
};

}  // namespace setup_light_testing
