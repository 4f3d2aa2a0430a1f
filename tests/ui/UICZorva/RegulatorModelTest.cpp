// The stitch-regulator mode model and the user profiles, on a UI worker with a machine worker
// that takes the mode and change requests and sends the announcements the machine would.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICZorva/CUIModelKMTMode.h"
#include "ui/UICZorva/CUIProfile.h"

namespace regulator_model {

using PARI::CParameter;
using PARI::CVariant;
using uici_testing::ChangeProbe;
using UICZorva::CUIModelKMTMode;
using Mode = std::pair<std::int32_t, std::int32_t>;

// The machine worker receives while the test thread calls take(), so both lock the mutex. Create
// and destroy it on the machine worker, as SetUp and TearDown do.
class ModeRequests : public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeReceiver {
public:
    ModeRequests() { subscribe(); }
    void receive(const MACI::CMsgMACChangeSystemMode& m) override
    {
        std::lock_guard lock(mutex);
        modes.emplace_back(m.getRunMode(), m.getSubMode());
    }
    std::vector<Mode> take()
    {
        std::lock_guard lock(mutex);
        // Taking empties the list, so the next call returns only what arrived in between.
        return std::exchange(modes, {});
    }

private:
    std::mutex mutex;
    std::vector<Mode> modes;
};

// The text-entry box: answers with its code and, when confirmed, the text.
class Boxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t kind, const char*, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        kinds.push_back(kind);
        // The text is handed over only with code 0; with another code the caller's parameter stays
        // as it was.
        if (code == 0 && parameter != nullptr) parameter->setTemp(new CVariant(text));
        return code;
    }
    std::vector<std::int32_t> kinds;
    // A box that a test leaves alone answers 1, which the profile treats as a cancel.
    std::int32_t code = 1;
    std::string text;
};

// The tests play the machine's part: a request from a model is only recorded here, and nothing
// answers it. A test that needs the new value in force must announce it itself with value() or
// systemMode().
class RegulatorModelTest : public uici_testing::UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        // The current system mode is static and outlives a test, so it is reset before the model
        // exists and again in TearDown; otherwise a sub-mode from one test would decide the first
        // value in the next.
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        machine = worker("MAC");
        machine.run([&] {
            modes = std::make_unique<ModeRequests>();
            // The probe is given the ids to watch. An id that a test passes to requested(),
            // requestedTexts() or lastList() belongs in this list, or the test would find no
            // requests for it.
            changes = std::make_unique<ChangeProbe>(std::initializer_list<std::int32_t>{102, 646, 641, 307, 14, 662, 664, 665, 658, 659,
                                                                                        660, 661});
        });
        ui.run([&] { mode = CUIModelKMTMode::getInstance(); });
    }
    void TearDown() override
    {
        // The order matters: the models and the box factory go first, on the UI worker that used
        // them, then the receivers on the machine worker, and only then does the base class take
        // down the frame. The pointer in mode is dangling from here on.
        ui.run([] {
            UICZorva::CUIProfile::deleteInstance();
            CUIModelKMTMode::deleteInstance();
            UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
        });
        machine.run([&] {
            modes.reset();
            changes.reset();
        });
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        UIFrameTest::TearDown();
    }
    // As the parameter package announces a value.
    void value(std::int32_t id, CVariant* temp)
    {
        MMU::CRcPtr<CParameter> parameter(new CParameter(id));
        parameter->setTemp(temp);
        machine.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        settle();
    }
    void systemMode(std::int32_t runMode, std::int32_t subMode)
    {
        machine.run([&] { MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender().send(runMode, subMode); });
        settle();
    }
    void settle()
    {
        // One round brings an announcement to the UI and the UI's requests back to the machine
        // worker. The second round covers messages that were sent while the first was being
        // handled.
        for (int i = 0; i < 2; ++i) {
            ui.flush();
            machine.flush();
        }
    }
    float modeValue()
    {
        float v = -1;
        ui.run([&] { v = mode->getValue(); });
        return v;
    }
    void choose(float v)
    {
        ui.run([&] { mode->setValue(v); });
        settle();
    }
    // The requested values of a parameter since the last call, as numbers (bools 0 or 1).
    std::vector<double> requested(std::int32_t id)
    {
        std::vector<double> values;
        // The probe returns its whole history, so seen[id] is a position in the list of all
        // requests, not a count for that id. With five requests of which two are for 646,
        // requested(646) returns those two and stores 5, while a first requested(641) still starts
        // at 0.
        const auto all = changes->requests();
        for (std::size_t i = seen[id]; i < all.size(); ++i) {
            if (all[i]->getId() != id) continue;
            const CVariant* v = all[i]->getValue(CParameter::Temp, true);
            values.push_back(v->getType() == CVariant::Bool ? double(v->getBool()) : v->getDouble());
        }
        seen[id] = all.size();
        return values;
    }

    // The lists of n profiles: names "P0"..., densities 10 + i, idle speeds 100 + i, limits
    // 800 + i, tensions 1 + i.
    void profiles(int n)
    {
        // Each list goes out as its own announcement, so between two of them the model can hold
        // lists of different lengths. For n = 3, entry 2 is "P2", 12, 102, 802 and 3.0.
        std::vector<std::string> names;
        std::vector<std::int32_t> densities, idle, limits;
        std::vector<double> tensions;
        for (int i = 0; i < n; ++i) {
            names.push_back("P" + std::to_string(i));
            densities.push_back(10 + i);
            idle.push_back(100 + i);
            limits.push_back(800 + i);
            tensions.push_back(1.0 + i);
        }
        value(664, new CVariant(names));
        value(658, new CVariant(densities));
        value(659, new CVariant(idle));
        value(660, new CVariant(limits));
        value(661, new CVariant(tensions));
    }
    // The values of profile i announced as the current ones.
    void current(int i, float tension)
    {
        // The tension is passed in so that a test can let it differ from the stored 1 + i. The
        // index in 662 is not announced here; tests do that separately.
        value(665, new CVariant(std::string("P") + std::to_string(i)));
        value(646, new CVariant(std::int32_t(10 + i)));
        value(641, new CVariant(std::int32_t(100 + i)));
        value(307, new CVariant(std::int32_t(800 + i)));
        value(14, new CVariant(tension));
    }
    std::vector<std::string> requestedTexts(std::int32_t id)
    {
        std::vector<std::string> texts;
        // This walks the full history and, unlike requested(), consumes nothing. Callers use
        // back() on the result, so at least one request for the id must have been made.
        for (const auto& request : changes->requests()) {
            if (request->getId() == id) texts.push_back(request->getValue(CParameter::Temp, true)->getString());
        }
        return texts;
    }
    // The last requested list of a numeric list parameter.
    std::vector<double> lastList(std::int32_t id)
    {
        std::vector<double> list;
        for (const auto& request : changes->requests()) {
            if (request->getId() != id) continue;
            const CVariant* v = request->getValue(CParameter::Temp, true);
            // Each later request replaces the earlier one, so only the last list counts. A value
            // that is neither a long nor a double list leaves the result empty.
            list.clear();
            if (v->getType() == CVariant::LongVector) {
                for (std::int32_t x : v->getLongVector()) list.push_back(x);
            } else if (v->getType() == CVariant::DoubleVector) {
                list = v->getDoubleVector();
            }
        }
        return list;
    }
    std::vector<std::string> lastNames()
    {
        std::vector<std::string> list;
        for (const auto& request : changes->requests()) {
            if (request->getId() == 664) list = request->getValue(CParameter::Temp, true)->getStringVector();
        }
        return list;
    }
    template <class F>
    auto onUi(F f)
    {
        // The result is made on the calling thread and filled on the UI worker, so f must return a
        // default-constructible value. Settling afterwards delivers whatever f caused to be sent.
        decltype(f()) result{};
        ui.run([&] { result = f(); });
        settle();
        return result;
    }
    UICZorva::CUIProfile* profile()
    {
        // The tests fetch the profile model before they announce the lists, so that it is there to
        // hear them.
        UICZorva::CUIProfile* p = nullptr;
        ui.run([&] { p = UICZorva::CUIProfile::getInstance(); });
        return p;
    }

    messaging_testing::Worker machine{};
    std::unique_ptr<ModeRequests> modes;
    std::unique_ptr<ChangeProbe> changes;
    std::map<std::int32_t, std::size_t> seen;
    CUIModelKMTMode* mode = nullptr;
};

}  // namespace regulator_model

using regulator_model::RegulatorModelTest;
using regulator_model::Mode;
using regulator_model::Boxes;
using PARI::CVariant;

TEST_F(RegulatorModelTest, TheModeFollowsTheShotModeSwitchAndTheFreeHandSubMode)
{
    EXPECT_EQ(modeValue(), 3.0f) << "no 102 yet";
    value(102, new CVariant(false));
    EXPECT_EQ(modeValue(), 0.0f);
    // Sub-mode 5 gives 3 although 102 is still false; after the return to sub-mode 6 the value
    // comes from 102 again, 0 for false and 1 for true.
    systemMode(6, 5);
    EXPECT_EQ(modeValue(), 3.0f) << "free hand whatever 102 says";
    systemMode(6, 6);
    value(102, new CVariant(true));
    EXPECT_EQ(modeValue(), 1.0f);
}

TEST_F(RegulatorModelTest, ChoosingAModeAsksForTheSubModeItNeedsAndTheShotModeSwitch)
{
    struct Case {
        const char* name;
        bool shotKnown;
        bool shot;
        std::int32_t subMode;
        float choice;
        std::vector<Mode> modes;
        std::vector<double> shotRequests;
    };
    // Choices 1 and 2 both ask for 102 = 1, choice 0 for 102 = 0, and choice 3 leaves 102 alone.
    // Sub-mode 6 is requested only when the mode was 3, which includes the case where 102 is
    // unknown although the sub-mode is already 6. The fraction of 2.7 is dropped, and 7 is ignored
    // rather than clamped.
    const std::vector<Case> cases = {
        {"1 from 3", false, false, 6, 1.0f, {{6, 6}}, {1}},
        {"1 from 0", true, false, 6, 1.0f, {}, {1}},
        {"0 from free hand", true, true, 5, 0.0f, {{6, 6}}, {0}},
        {"3 from 0", true, false, 6, 3.0f, {{6, 5}}, {}},
        {"3 from 1", true, true, 6, 3.0f, {{6, 5}}, {}},
        {"2.7 is 2, from 3", false, false, 6, 2.7f, {{6, 6}}, {1}},
        {"the current value", true, false, 6, 0.0f, {}, {}},
        {"outside the range", true, false, 6, 7.0f, {}, {}},
    };
    for (const Case& c : cases) {
        // Without this, 102 would still be known from the previous case, and the cases with
        // shotKnown false would not start from 3.
        PARI::CMsgPARParameterChanged::resetLastParameters();
        if (c.shotKnown) value(102, new CVariant(c.shot));
        systemMode(6, c.subMode);
        // Discards what the setup itself may have triggered, so that only the choice is measured.
        modes->take();
        requested(102);
        choose(c.choice);
        EXPECT_EQ(modes->take(), c.modes) << c.name;
        EXPECT_EQ(requested(102), c.shotRequests) << c.name;
    }
}

TEST_F(RegulatorModelTest, ModeTwoKeepsItsOwnStitchDensityAndTheOthersShareOne)
{
    value(102, new CVariant(true));
    value(646, new CVariant(std::int32_t(5)));
    systemMode(6, 6);
    ASSERT_EQ(modeValue(), 1.0f);
    choose(2);
    EXPECT_EQ(requested(646), std::vector<double>{2}) << "mode 2 starts with 2";
    value(646, new CVariant(std::int32_t(2)));
    EXPECT_EQ(modeValue(), 2.0f);
    // Announced while mode 2 is active, 3 becomes the density of mode 2 only; the shared 5 is
    // untouched, which the next choice of mode 1 shows.
    value(646, new CVariant(std::int32_t(3)));
    choose(1);
    EXPECT_EQ(requested(646), std::vector<double>{5}) << "back to the shared density";
    value(646, new CVariant(std::int32_t(5)));
    EXPECT_EQ(modeValue(), 1.0f);
    choose(2);
    EXPECT_EQ(requested(646), std::vector<double>{3}) << "what 646 was when 2 was left";
}

TEST_F(RegulatorModelTest, ChoosingAProfileRequestsItsEntriesAndATensionOffByAThousandthMarksItModified)
{
    UICZorva::CUIProfile* p = profile();
    profiles(3);
    current(0, 1.0f);
    value(662, new CVariant(std::int32_t(0)));
    // Moves the read position past requests made during setup, so that the checks below see only
    // those caused by the choice.
    for (std::int32_t id : {646, 641, 307, 14}) requested(id);
    ui.run([&] { p->setValue(2.0f); });
    settle();
    EXPECT_EQ(requested(662), std::vector<double>{2});
    // The machine's answer to the request for 662. The entries expected after it are those of
    // index 2: 10 + 2, 100 + 2, 800 + 2 and 1 + 2.
    value(662, new CVariant(std::int32_t(2)));
    EXPECT_EQ(requestedTexts(665).back(), "P2");
    EXPECT_EQ(requested(646), std::vector<double>{12});
    EXPECT_EQ(requested(641), std::vector<double>{102});
    EXPECT_EQ(requested(307), std::vector<double>{802});
    EXPECT_EQ(requested(14), std::vector<double>{3});
    current(2, 3.0f);
    // The row of profile 2 reports 1 while the current values match its entries and 2 once they
    // differ. Keep row alive as long as state is used, since state points to the same object.
    MMU::CRcPtr<UIF::CUIFPresentationModel> row(onUi([&] { return p->getModelForValue(2.0f); }));
    auto* state = dynamic_cast<UIF::CUIFValueModel*>(row.get());
    EXPECT_FALSE(onUi([&] { return p->isSelected(); })) << "the announced entries";
    EXPECT_EQ(onUi([&] { return state->getValue(); }), 1.0f);
    value(14, new CVariant(3.001f));
    EXPECT_TRUE(onUi([&] { return p->isSelected(); })) << "0.001 off";
    EXPECT_EQ(onUi([&] { return state->getValue(); }), 2.0f);
    // Together with 3.001 this pins the tolerance: a difference of 0.0009 still counts as equal,
    // 0.001 does not.
    value(14, new CVariant(3.0009f));
    EXPECT_FALSE(onUi([&] { return p->isSelected(); })) << "0.0009 off";
}

TEST_F(RegulatorModelTest, ANewProfileCopiesTheCurrentOneIntoEveryListAndFiveDisableNew)
{
    UICZorva::CUIProfile* p = profile();
    profiles(3);
    current(1, 2.0f);
    value(662, new CVariant(std::int32_t(1)));
    requested(662);
    requested(646);
    ui.run([&] { p->newProfile(); });
    settle();
    // The copy is appended, so it gets index 3, which is also what 662 is asked to become. The
    // name list repeats "P1" even though the current name in 665 is requested as empty.
    EXPECT_EQ(lastNames(), (std::vector<std::string>{"P0", "P1", "P2", "P1"}));
    EXPECT_EQ(lastList(658), (std::vector<double>{10, 11, 12, 11}));
    EXPECT_EQ(lastList(659), (std::vector<double>{100, 101, 102, 101}));
    EXPECT_EQ(lastList(660), (std::vector<double>{800, 801, 802, 801}));
    EXPECT_EQ(lastList(661), (std::vector<double>{1, 2, 3, 2}));
    EXPECT_EQ(requestedTexts(665).back(), "") << "the new profile has no name yet";
    EXPECT_EQ(requested(662), std::vector<double>{3});
    value(662, new CVariant(std::int32_t(3)));
    EXPECT_TRUE(requested(646).empty()) << "the current values stay";

    EXPECT_FALSE(onUi([&] { return p->isActionEnabled(0); })) << "662 names no stored profile until the lists arrive";
    // Index 3 exists only from here on, because the lists held entries 0 to 2 before; that brings
    // action 0 back.
    profiles(4);
    EXPECT_TRUE(onUi([&] { return p->isActionEnabled(0); }));
    profiles(5);
    EXPECT_FALSE(onUi([&] { return p->isActionEnabled(0); })) << "five profiles";
    EXPECT_TRUE(onUi([&] { return p->isActionEnabled(1) && p->isActionEnabled(2); }));
    value(662, new CVariant(std::int32_t(0)));
    EXPECT_FALSE(onUi([&] { return p->isActionEnabled(1) || p->isActionEnabled(2); })) << "profile 0";
}

TEST_F(RegulatorModelTest, SavingWithoutANameAsksForOneAndCancelStoresDots)
{
    // The factory is installed on the UI worker and removed there by deleteInstance() in TearDown,
    // so the test doesn't delete it.
    auto* boxes = new Boxes;
    ui.run([&] { UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes); });
    UICZorva::CUIProfile* p = profile();
    profiles(3);
    current(1, 2.5f);
    value(665, new CVariant(std::string()));
    value(662, new CVariant(std::int32_t(1)));
    // With -1 the current profile is saved, here index 1: its name becomes the dots and its
    // tension changes from 2 to the announced 2.5, while the neighbouring entries stay.
    ui.run([&] { p->saveProfile(-1); });
    settle();
    EXPECT_EQ(boxes->kinds, std::vector<std::int32_t>{5});
    EXPECT_EQ(requestedTexts(665).back(), "...");
    EXPECT_EQ(lastNames(), (std::vector<std::string>{"P0", "...", "P2"}));
    EXPECT_EQ(lastList(661), (std::vector<double>{1, 2.5, 3}));

    boxes->code = 0;
    boxes->text = "Quilting";
    // The lists requested by the first save were never announced, so entry 1 is "P1" again in this
    // request and only entry 2 changes.
    ui.run([&] { p->saveProfile(2); });
    settle();
    EXPECT_EQ(requestedTexts(665).back(), "Quilting");
    EXPECT_EQ(lastNames(), (std::vector<std::string>{"P0", "P1", "Quilting"})) << "the lists as announced, entry 2 renamed";
}

TEST_F(RegulatorModelTest, NoCurrentProfileOrAMissingEntryLeavesTheSettingsAlone)
{
    UICZorva::CUIProfile* p = profile();
    profiles(3);
    ui.run([&] { p->applyCurrentProfile(); });
    settle();
    for (std::int32_t id : {646, 641, 307, 14}) EXPECT_TRUE(requested(id).empty()) << "662 unset: " << id;
    // Only the density list is cut to one entry. Choosing index 2 then skips 646 but still
    // requests 641 = 100 + 2, so a missing entry holds back its own setting and not the others.
    value(658, new CVariant(std::vector<std::int32_t>{10}));
    value(662, new CVariant(std::int32_t(2)));
    EXPECT_TRUE(requested(646).empty()) << "658 has no entry 2";
    EXPECT_EQ(requested(641), std::vector<double>{102});
}
