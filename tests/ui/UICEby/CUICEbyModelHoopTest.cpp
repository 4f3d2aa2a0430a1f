// The hoop model: hoop types to hoops and hoop data ids, the callbacks of a hoop status in
// order, selection and manual selection, positions and moves, the default sizes without hoop
// data, the presser-foot classes, and the single instance.
#include "HoopTesting.h"

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "framework/TCSI/ITraceController.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "support/ShippedHoopData.h"
#include "support/ThreadTesting.h"
#include "ui/UICEby/CPresserFootClasses.h"
#include "ui/UICEby/CUICEbyViewTransform.h"

using namespace hoop_testing;
using UICEby::CUICEbyModelHoop;

namespace {

// Tests here make one model, feed it hoop statuses or selections through on(), then compare its
// answers with the callbacks the observer noted and the messages the module's journal holds. Both
// records are emptied when read, so each check covers only what happened since the last one. Where
// an answer travels between threads, the test polls and flushes the ui thread until it has
// arrived.
class CUICEbyModelHoopTest : public HoopModelTest {
protected:
    // Without hoop data the model falls back on its built-in sizes, which the limits below depend
    // on. The one test that needs data puts its own ShippedHoopData{true} over this.
    testing_support::ShippedHoopData noData{false};
};

// Notes the condition items reported violated.
struct ViolationProbe : CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedReceiver {
    // The probe is made on the module's thread but read from the test's, so both methods take the
    // lock.
    void receive(const CCVI::CMsgCCVConditionItemViolated& m) override
    {
        std::lock_guard lock(mutex);
        items.push_back(m.getConditionItem());
    }
    // Hands out a copy and keeps the list: unlike observer.take(), a second call would give the
    // earlier items again.
    std::vector<std::int32_t> taken()
    {
        std::lock_guard lock(mutex);
        return items;
    }
    std::mutex mutex;
    std::vector<std::int32_t> items;
};

}  // namespace

TEST_F(CUICEbyModelHoopTest, EachHoopTypeGivesItsFreeArmFootClassHoopAndHoopDataId)
{
    // Attached and selected are separate columns because type 2 attaches no hoop (-1) and still
    // selects hoop 0 with data id 14.
    struct Row {
        std::int32_t type;
        bool freeArm;
        std::int32_t footClass;
        std::int32_t attached;
        std::int32_t selected;
        std::uint16_t dataId;
    };
    // 2 is the free arm without a hoop in the table; its +100 forms, like 1's, are no hoop type.
    std::vector<Row> rows = {{1, false, 0, -1, -1, 0}, {2, true, 0, -1, 0, 14}, {99, false, 0, -1, -1, 0}, {-4, false, 0, -1, -1, 0}, {404, false, 0, -1, -1, 0}};
    struct Base {
        std::int32_t type;
        bool freeArm;
        std::int32_t number;
        std::uint16_t baseId;
    };
    // The data id is not always the type: 7, 9 and 11 all mean hoop 3 with id 6. Types 13 and 14
    // are both hoop 0 and differ in the free arm and the id.
    const Base bases[] = {{4, false, 4, 4},  {5, false, 1, 5},   {7, false, 3, 6},  {9, false, 3, 6},
                          {11, false, 3, 6}, {10, false, 5, 10}, {13, false, 0, 13}, {14, true, 0, 14}, {15, false, 2, 15}};
    // Indexed by the hundreds of the type. Class 3 has no place here: it comes only from a
    // presser-foot name and shares the +200 data ids with class 2.
    const std::int32_t footClassOfHundreds[] = {0, 1, 2, 4};
    for (const Base& base : bases) {
        for (std::int32_t hundreds = 0; hundreds <= 3; ++hundreds) {
            // For example base 7 with hundreds 2 gives type 207: foot class 2, hoop 3, data id 6 +
            // 200 = 206.
            rows.push_back({base.type + 100 * hundreds, base.freeArm, footClassOfHundreds[hundreds], base.number, base.number,
                            static_cast<std::uint16_t>(base.baseId + 100 * hundreds)});
        }
    }
    for (std::int32_t type : {101, 102, 201, 202, 301, 302}) rows.push_back({type, false, 0, -1, -1, 0});
    // Five single rows, nine bases in four variants each, and six types that must not count as
    // hoops.
    ASSERT_EQ(rows.size(), 5U + 36U + 6U);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // Each row needs a fresh model: an unknown type keeps the previous foot class, so the
        // expected 0 holds only if no earlier row has set one.
        CUICEbyModelHoop& model = makeHoop();
        on([&] { model.receiveHoopStatus(status(row.type, 1)); });
        EXPECT_EQ(model.isFreeArmAttached(), row.freeArm);
        EXPECT_EQ(model.getAttachedHoop(), row.attached);
        EXPECT_EQ(model.getSelectedHoop(), row.selected);
        EXPECT_EQ(model.getHoopDataId(), row.dataId);
        // A hoop type outside the table keeps the foot class it had (0 here).
        EXPECT_EQ(model.getFootClass(), row.attached == -1 ? 0 : row.footClass);
        // Type 2 counts as none too: it reports noHoopAttached although it selects hoop 0. Exactly
        // one of the two callbacks may come for each status.
        const bool none = row.attached == -1;
        EXPECT_EQ(std::count(observer.calls.begin(), observer.calls.end(), "noHoopAttached"), none ? 1 : 0);
        EXPECT_EQ(std::count(observer.calls.begin(), observer.calls.end(), "hoopAttached"), none ? 0 : 1);
        observer.take();
        // A second model beside a living one is a failed check, so this one must go before the
        // next row makes its own.
        on([&] { delete hoop; });
        hoop = nullptr;
    }
    // The named cases.
    for (const auto& [type, number, freeArm, id] : std::vector<std::tuple<int, int, bool, int>>{{2, 0, true, 14}, {207, 3, false, 206}, {314, 0, true, 314}}) {
        const UICEby::SHoopKind kind = UICEby::hoopKindOf(type);
        // Type 2 attaches no hoop, so its kind's number is not compared; the 0 is the hoop it
        // selects.
        EXPECT_EQ(type == 2 ? 0 : kind.number, number);
        EXPECT_EQ(kind.freeArm, freeArm);
        // The id is built from hoop, free arm and foot class together: hoop 0 gives 14 on the free
        // arm with class 0, and 314 with class 4.
        EXPECT_EQ(UICEby::hoopDataIdOf(number, kind.freeArm, kind.footClass), id);
    }
}

TEST_F(CUICEbyModelHoopTest, OneStatusNamingANewHoopCallsBackInTheOrderOfItsSteps)
{
    CUICEbyModelHoop& model = makeHoop();
    // The table test gets its callbacks without this call, so the observer is being added a second
    // time here; the lists below still hold each callback once.
    model.addHoopCB(&observer);
    // The arguments after the type are the moving status, x, y and the two sensor flags. Status 2
    // calls hoopMovingNotAllowed and then hoopMoving as well.
    on([&] { model.receiveHoopStatus(status(4, 2, 100, 200, true, false)); });
    EXPECT_EQ(observer.take(), (std::vector<std::string>{"hoopMovingNotAllowed", "hoopMoving", "hoopAttached", "hoopTypeChanged",
                                                         "hoopSelectionChanged", "hoopDataChanged", "hoopPosChanged"}));
    EXPECT_TRUE(model.isXSensorOk());
    EXPECT_FALSE(model.isYSensorOk());
    std::int32_t x = 0;
    std::int32_t y = 0;
    model.getPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(100, 200));
    // The same hoop again with status 1: no change of hoop, the selection is refreshed without force.
    on([&] { model.receiveHoopStatus(status(4, 1, 100, 200)); });
    // The position is still 100,200, so hoopPosChanged is missing; hoopAttached comes even though
    // the hoop is the same.
    EXPECT_EQ(observer.take(), (std::vector<std::string>{"hoopMoving", "hoopAttached"}));
    // Moving status 0 is a position report and changes no hoop; 3 calls nothing.
    on([&] { model.receiveHoopStatus(status(13, 0, 150, 250)); });
    EXPECT_EQ(observer.take(), (std::vector<std::string>{"hoopIdle", "hoopPosChanged"}));
    EXPECT_EQ(model.getAttachedHoop(), 4);
    // The last flag says the y sensor is good, yet the model goes on answering false: the flag is
    // not taken from a status 3.
    on([&] { model.receiveHoopStatus(status(13, 3, 1, 1, false, true)); });
    EXPECT_TRUE(observer.take().empty());
    EXPECT_FALSE(model.isYSensorOk());
    // A hoop type outside the table: no hoop, and no position taken.
    on([&] { model.receiveHoopStatus(status(99, 1, 10, 10)); });
    EXPECT_EQ(observer.take(), (std::vector<std::string>{"hoopMoving", "noHoopAttached", "hoopTypeChanged"}));
    EXPECT_EQ(model.getAttachedHoop(), -1);
}

TEST_F(CUICEbyModelHoopTest, AManualSelectionParksTheHoopAndHoldsUntilADetection)
{
    CUICEbyModelHoop& model = makeHoop();
    bool result = true;
    // Force does not help here: -1 is no hoop that can be selected.
    on([&] { result = model.selectHoop(-1, true); });
    EXPECT_FALSE(result);
    on([&] { model.receiveHoopStatus(status(4, 1)); });
    EXPECT_EQ(model.getSelectedHoop(), 4);
    on([&] { result = model.selectHoop(4, false); });
    EXPECT_FALSE(result);
    observer.take();
    // Force makes the model take the selected hoop's data again, which is why only hoopDataChanged
    // follows and the module is asked for no move.
    on([&] { result = model.selectHoop(4, true); });
    EXPECT_TRUE(result);
    EXPECT_EQ(observer.take(), (std::vector<std::string>{"hoopDataChanged"}));
    EXPECT_TRUE(moduleJournal().empty());

    // Choosing a hoop other than the attached one makes the selection manual and sends the parking
    // move.
    on([&] { result = model.selectHoop(2, false); });
    EXPECT_TRUE(result);
    EXPECT_TRUE(model.isManualSelection());
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{"MoveToDefinedPosition 4"}));
    // A status naming hoop 4 would normally select it; the manual selection of 2 holds against it.
    on([&] { model.receiveHoopStatus(status(4, 1)); });
    EXPECT_EQ(model.getSelectedHoop(), 2);
    EXPECT_FALSE(model.isSelected());

    // The module answers the detection with the same hoop, which is then selected again.
    module->answerDetectionWith(testing_support::FakeEmbroideryModule::Status{4, 1, 0, 0, true, true});
    // The manual flag falls at once, before the module answers. Were it still set, the answer
    // naming hoop 4 would be held off like the status above.
    on([&] { model.detectHoop(); });
    EXPECT_FALSE(model.isManualSelection());
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{"DetectHoop"}));
    ASSERT_TRUE(testing_support::eventually([&] {
        ui.flush();
        return model.getSelectedHoop() == 4;
    }));
    EXPECT_TRUE(model.attachedHoopMatches());
}

TEST_F(CUICEbyModelHoopTest, MovesAreSentOnlyWhileTheAttachedHoopIsTheSelectedOne)
{
    CUICEbyModelHoop& model = makeHoop();
    ViolationProbe& violations = makeOn<ViolationProbe>(moduleThread);
    bool result = false;
    // Type 13 is hoop 0, attached and selected alike, with the default size of 720 by 500.
    on([&] { model.receiveHoopStatus(status(13, 1, 10, 10)); });
    observer.take();
    on([&] { result = model.setPosition(10, 10); });
    EXPECT_FALSE(result);
    EXPECT_TRUE(observer.take().empty());
    // A move to where the hoop already stands is refused, and so is x = 721, one past the width;
    // only 300,200 reaches the module.
    on([&] { result = model.moveTo(10, 10); });
    EXPECT_FALSE(result);
    on([&] { result = model.moveTo(300, 200); });
    EXPECT_TRUE(result);
    on([&] { result = model.moveTo(721, 200); });
    EXPECT_FALSE(result);
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{"MoveHoopToPosition 300,200"}));

    on([&] {
        // Saves 300,200, the target of the last accepted move, which the return below sends again.
        model.savePosition();
        model.moveTo(50, 60);
    });
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{"MoveHoopToPosition 50,60"}));
    // Never reported: the stitch position counts as valid.
    on([&] { model.returnToSavedPosition(true); });
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{"MoveHoopToPosition 300,200"}));
    on([&] {
        model.moveTo(50, 60);
        CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender sender;
        // Reports condition item 4 as not fulfilled. From then on the return sends no move and
        // reports item 4 as violated, and the position stays at 50,60.
        sender.send(std::int32_t{4}, false, false);
    });
    // Read only to empty the journal of the move to 50,60, so that the later check speaks for the
    // return alone.
    moduleJournal();
    ui.flush();
    ASSERT_FALSE(CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(4));
    on([&] { model.returnToSavedPosition(true); });
    EXPECT_TRUE(moduleJournal().empty());
    EXPECT_EQ(violations.taken(), (std::vector<std::int32_t>{4}));
    std::int32_t x = 0;
    std::int32_t y = 0;
    model.getPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(50, 60));

    // With another hoop selected a move is recorded but not sent.
    on([&] { model.selectHoop(1, false); });
    moduleJournal();
    // 500,500 lies within hoop 1's default 1000 by 1300, so the refusal comes from hoop 0 still
    // being attached. The position is recorded all the same.
    on([&] { result = model.moveTo(500, 500); });
    EXPECT_FALSE(result);
    model.getPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(500, 500));
    EXPECT_TRUE(moduleJournal().empty());
}

TEST_F(CUICEbyModelHoopTest, WithoutHoopDataTheDefaultSizesHold)
{
    CUICEbyModelHoop& model = makeHoop();
    std::int32_t w = 0;
    std::int32_t h = 0;
    model.getSelectedHoopSize(w, h);
    // With no hoop selected the size is 1 by 1, whereas an unknown hoop number gives -1 by -1.
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1, 1));
    model.getHoopInfo(7, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(-1, -1));
    on([&] { model.selectHoop(0, false); });
    EXPECT_TRUE(model.getHoopData().isNull());
    EXPECT_TRUE(model.isInsideHoop(0, 0));
    // Both edges belong to the hoop: 0 and 720 are inside, -1 and 721 outside. The centre is half
    // the size, 360,250.
    EXPECT_TRUE(model.isInsideHoop(720, 500));
    EXPECT_FALSE(model.isInsideHoop(-1, 0));
    EXPECT_FALSE(model.isInsideHoop(721, 500));
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    model.getHoopCentre(cx, cy);
    EXPECT_EQ(std::make_pair(cx, cy), std::make_pair(360, 250));
    const std::pair<int, std::pair<int, int>> sizes[] = {{1, {1000, 1300}}, {2, {1450, 2550}}, {3, {1500, 4000}}, {4, {2115, 4000}}, {5, {2600, 4000}}};
    for (const auto& [number, size] : sizes) {
        model.getHoopInfo(number, w, h);
        EXPECT_EQ(std::make_pair(w, h), size) << number;
    }
    on([&] { model.reset(); });
    EXPECT_FALSE(model.hasHoop());
}

TEST_F(CUICEbyModelHoopTest, TheSizeOfAHoopNumberIsTheSizeOfTheDataItsSelectionLoadsAlsoOnTheFreeArm)
{
    testing_support::ShippedHoopData shipped{true};
    CUICEbyModelHoop& model = makeHoop();
    // Hoop 0 off and on the free arm, and a hoop of another number.
    for (const int type : {13, 14, 5}) {
        on([&] { model.receiveHoopStatus(status(type, 1)); });
        ASSERT_FALSE(model.getHoopData().isNull()) << type;
        std::int32_t w = 0;
        std::int32_t h = 0;
        model.getHoopSize(w, h);
        std::int32_t sw = 0;
        std::int32_t sh = 0;
        model.getSelectedHoopSize(sw, sh);
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(sw, sh)) << type;
        // Checked after both size queries, so neither may have asked last for another variant,
        // such as 13 while hoop 0 is on the free arm.
        EXPECT_EQ(shipped.asked().back(), model.getHoopDataId()) << type;
    }
}

TEST_F(CUICEbyModelHoopTest, ThePresserFootNameChoosesTheHoopDataVariant)
{
    // Names must match exactly, case included: "41c" is not "41C". An unknown or empty name gives
    // class 0.
    const std::pair<const char*, int> feet[] = {{"40C", 1}, {"41", 2}, {"41C", 2}, {"42", 3}, {"43", 4}, {"40", 0}, {"", 0}, {"41c", 0}};
    for (const auto& [name, footClass] : feet) EXPECT_EQ(UICEby::CPresserFootClasses::footClassOf(name), footClass) << name;
    CUICEbyModelHoop& model = makeHoop();
    on([&] { model.receiveHoopStatus(status(5, 1)); });
    EXPECT_EQ(model.getHoopDataId(), 5);
    // Hoop 1 has base id 5. "42" is class 3 and still gives 205, and an unknown name leads back to
    // plain 5.
    const std::pair<const char*, int> ids[] = {{"40C", 105}, {"42", 205}, {"43", 305}, {"other", 5}};
    for (const auto& row : ids) {
        const char* name = row.first;
        const int id = row.second;
        observer.take();
        on([&] { model.receivePresserFootName(name); });
        EXPECT_EQ(model.getHoopDataId(), id) << name;
        EXPECT_EQ(observer.take(), (std::vector<std::string>{"hoopDataChanged"}));
    }
    // Through parameter 350, the TEMP layer over the default.
    MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(CUICEbyModelHoop::kPresserFootNameParameter, new PARI::CVariant("40C")));
    // The default "40C" would give 105, so reaching 305 proves that the TEMP value "43" was the
    // one used.
    parameter->setTemp(new PARI::CVariant("43"));
    on([&] {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
        sender.send(parameter);
    });
    ASSERT_TRUE(testing_support::eventually([&] {
        ui.flush();
        return model.getHoopDataId() == 305;
    }));
    EXPECT_EQ(model.getFootClass(), 4);
    // The last parameters are kept statically and would outlast this test.
    PARI::CMsgPARParameterChanged::resetLastParameters();
}

TEST_F(CUICEbyModelHoopTest, TheModelIsTheOneInstanceWhileItLivesAndNothingMakesItOtherwise)
{
    EXPECT_EQ(CUICEbyModelHoop::getInstance(), nullptr);
    CUICEbyModelHoop& model = makeHoop();
    EXPECT_EQ(CUICEbyModelHoop::getInstance(), &model);
    ASSERT_NE(model.getModelFreeArmAttached(), nullptr);
    // Matches foot class 1 together with hoop 4. Type 104 meets both; type 114 keeps class 1 but
    // is hoop 0, so the match ends.
    auto* match = model.createModelAttachedHoopDoesMatch(1, 4);
    match->addRef();
    EXPECT_FALSE(match->isSelected());
    on([&] { model.receiveHoopStatus(status(104, 1)); });
    EXPECT_TRUE(match->isSelected());
    EXPECT_EQ(match->getValue(), 1.0F);
    EXPECT_EQ(model.getValue(), 4.0F);
    on([&] { model.receiveHoopStatus(status(114, 1)); });
    EXPECT_FALSE(match->isSelected());
    EXPECT_TRUE(model.getModelFreeArmAttached()->isSelected());
    match->release();
    // The last reference goes with terminate.
    on([&] {
        // terminate drops the reference taken here. As the statechart was never started, the model
        // is gone when on() returns, with no wait needed.
        model.addRef();
        model.terminate();
    });
    hoop = nullptr;
    EXPECT_EQ(CUICEbyModelHoop::getInstance(), nullptr);
}

TEST_F(CUICEbyModelHoopTest, ASecondModelAndANullThingToDrawOnAreFailedChecks)
{
    // The threadsafe style runs the test binary anew for each death check instead of only forking,
    // which matters because the fixture has threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CUICEbyModelHoop& model = makeHoop();
    // The failed check is reported on stderr without a trace controller.
    auto quiet = [] { TCSI::setTraceController(nullptr); };
    // The comma runs quiet first, in the dying process only, so the trace controller of the test
    // itself is untouched.
    EXPECT_DEATH((quiet(), on([this] { new CUICEbyModelHoop(ui.thread); })), "Assertion failed! \\(.*CUICEbyModelHoop.cpp");
    UICEby::CUICEbyViewTransform view;
    EXPECT_DEATH((quiet(), model.drawOutline(nullptr, view, 0)), "Assertion failed! \\(.*CUICEbyHoopDrawing.cpp");
    EXPECT_DEATH((quiet(), model.drawPositionMark(nullptr, view)), "Assertion failed! \\(.*CUICEbyHoopDrawing.cpp");
}
