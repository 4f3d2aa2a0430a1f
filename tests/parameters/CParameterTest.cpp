/*
 * Checks how a CParameter stacks DEFAULT, USER and TEMP values, holds TEMP to a fixed and a
 * dynamic range, tells observers of changes and copes with full pools. A read with fallback starts
 * at the asked layer and goes down to the first one that is set, whereas a setter writes one
 * layer. Recorders append "name:id" entries to a shared log, which the tests clear before the step
 * they measure, so its size counts the notifications. The pool tests drain the pools by holding
 * references and release them when the holders go out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParamTesting.h"
#include "parameters/PARI/CParameter.h"

using namespace param_testing;
using PARI::CParameter;
using PARI::CVariant;
using Ptr = MMU::CRcPtr<CParameter>;

namespace {

constexpr std::int32_t kLongId = 157;        // QEL_ACTUAL_MAX_SPEED, long, flags 0
// 0x4B contains the bit 0x02, without which clearLayer refuses to clear USER. That is why the
// clearing test uses this parameter beside kLongId, whose flags are 0.
constexpr std::int32_t kClearableId = 307;   // SEW_SPEED_LIMIT, long, flags 0x4B
constexpr std::int32_t kFloatId = 14;        // SEW_THREAD_TENSION, float
constexpr std::int32_t kTextId = 259;        // QEL_WELCOME_TEXT, string
constexpr std::int32_t kBoolId = 20;         // SEW_SEGMENT_CHANGE, bool

// Records the parameters it is told of, under its name.
class Recorder : public CParameter::CParameterCB {
public:
    Recorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void parameterChanged(CParameter& changed) override { m_log.push_back(m_name + ":" + std::to_string(changed.getId())); }

private:
    // A reference, so that several recorders can write into the same log and the order between
    // them can be seen.
    std::vector<std::string>& m_log;
    std::string m_name;
};

class CParameterTest : public ParamTest {
protected:
    // The long parameter with MIN 0 and MAX 10, watched by `log`.
    Ptr rangedLong(std::int32_t id = kLongId)
    {
        Ptr p = parameter(id, new CVariant(5), new CVariant(0), new CVariant(10));
        // Added after the values are in place, so building the parameter leaves no entry in the
        // log. The parameter gets the address of a fixture member and must not outlive the
        // fixture.
        p->addObserver(&recorder);
        return p;
    }
    // Reads with fallback, so this is the value in force: TEMP if set, else USER, else DEFAULT,
    // cut to the dynamic range.
    static std::int32_t tempOf(const Ptr& p) { return p->getValue(CParameter::Temp, true)->getLong(); }

    // Declared before the recorder that refers to it, so it is constructed first and destroyed
    // last.
    std::vector<std::string> log;
    Recorder recorder{log, "A"};
};

}  // namespace

TEST_F(CParameterTest, ReadsFallBackToLowerLayers)
{
    Ptr p = parameter(kLongId, new CVariant(5));
    EXPECT_EQ(tempOf(p), 5);
    EXPECT_EQ(p->getValue(CParameter::Temp, false), nullptr);
    EXPECT_FALSE(p->hasLayer(CParameter::User));
    EXPECT_TRUE(p->hasLayer(CParameter::Default));
    p->setUser(new CVariant(6));
    EXPECT_EQ(tempOf(p), 6);
    EXPECT_EQ(p->getValue(CParameter::Default, true)->getLong(), 5);
    // An empty variant counts as a set layer and ends the fallback. With no TEMP at all the same
    // read would give the 6 of USER.
    p->setTemp(new CVariant);
    EXPECT_TRUE(p->getValue(CParameter::Temp, true)->isEmpty()) << "an empty TEMP hides USER and DEFAULT";
    EXPECT_TRUE(p->isLayerEmpty(CParameter::Temp, true));
    EXPECT_FALSE(CParameter::hasValue(p, CParameter::Temp, true));
    EXPECT_TRUE(CParameter::hasValue(p, CParameter::User, true));
    // The static helpers accept a null pointer and answer false or -1, while calling getId through
    // a null Ptr stops the process.
    EXPECT_FALSE(CParameter::hasValue(Ptr(), CParameter::Temp, true));
    EXPECT_EQ(CParameter::getIdOf(Ptr()), -1);
    EXPECT_TRUE(p->isNumericWithValue(CParameter::User, false));
    EXPECT_FALSE(p->isNumericWithValue(CParameter::Temp, true));
    Ptr none = parameter(kLongId);
    EXPECT_TRUE(none->getValue(CParameter::Temp, true)->isEmpty()) << "DEFAULT is always set";
    EXPECT_STREQ(p->getName(), "QEL_ACTUAL_MAX_SPEED");
    EXPECT_EQ(p->getType(), 2u);
}

TEST_F(CParameterTest, TempIsClampedToTheRangeAndNotifiedWhenItChanges)
{
    struct Step {
        std::int32_t set;
        std::int32_t stored;
        bool notified;
    };
    // Setting 7 twice is silent the second time, because TEMP already holds that value. The last
    // step differs: 11 is cut to 10, which TEMP already holds, yet the observer is told, so a
    // notification does not prove that the stored value changed.
    const Step steps[] = {{12, 10, true}, {-3, 0, true}, {7, 7, true}, {7, 7, false}, {10, 10, true}, {11, 10, true}};
    Ptr p = rangedLong();
    for (const Step& step : steps) {
        log.clear();
        p->setTemp(new CVariant(step.set));
        EXPECT_EQ(p->getValue(CParameter::Temp, false)->getLong(), step.stored) << step.set;
        EXPECT_EQ(log.size(), step.notified ? 1u : 0u) << step.set;
    }
    p->setUser(new CVariant(12));
    EXPECT_EQ(p->getValue(CParameter::User, false)->getLong(), 12) << "USER is not range checked";
}

TEST_F(CParameterTest, WhatIsClampedAndWhatIsNot)
{
    struct Case {
        std::int32_t id;
        CVariant* min;
        CVariant* max;
        CVariant* set;
        std::string stored;
    };
    // Both bounds must be usable for a clamp: with MAX missing or empty, -5 stays although MIN is
    // 0. For MIN 9 and MAX 3 the maximum wins, so 5 becomes 3. Float bounds lose their fraction on
    // a long parameter, so 3.5 cuts 9 to 3. In the last case the long bound 1 is stored as a long,
    // hence "1 " without an exponent.
    const Case cases[] = {
        {kFloatId, new CVariant(0.5f), new CVariant(2.0f), new CVariant(3.25f), "2.00000000e+00 "},
        {kFloatId, new CVariant(0.5f), new CVariant(2.0f), new CVariant(0.25f), "5.00000000e-01 "},
        {kTextId, new CVariant("a"), new CVariant("b"), new CVariant("zz"), "\"zz\""},
        {kLongId, new CVariant(0), nullptr, new CVariant(-5), "-5 "},
        {kLongId, new CVariant(0), new CVariant, new CVariant(-5), "-5 "},
        {kLongId, new CVariant(9), new CVariant(3), new CVariant(5), "3 "},        // min above max: the max
        {kLongId, new CVariant("0"), new CVariant(3), new CVariant(5), "5 "},      // a text bound is no bound
        {kLongId, new CVariant(0.5f), new CVariant(3.5f), new CVariant(9), "3 "},  // float bounds read as long
        {kFloatId, new CVariant(0), new CVariant(1), new CVariant(std::int32_t{4}), "1 "},
    };
    for (const Case& c : cases) {
        Ptr p = parameter(c.id, nullptr, c.min, c.max);
        p->setTemp(c.set);
        std::string text;
        // c refers into the array, so the pointer difference is the index of the failing case.
        EXPECT_EQ(CVariant::toString(p->getValue(CParameter::Temp, false), text), c.stored) << (&c - cases);
    }
}

TEST_F(CParameterTest, ADynamicMaximumCutsReadsAndHoldsAnExistingTemp)
{
    Ptr p = rangedLong();
    p->setDynamicMax(new CVariant(8));
    // No TEMP is set yet, so just the fixed range 0 to 10 applies to the write and 9 is stored.
    // The dynamic maximum 8 cuts the value when it is read with fallback.
    p->setTemp(new CVariant(9));
    EXPECT_EQ(p->getValue(CParameter::Temp, false)->getLong(), 9);
    EXPECT_EQ(tempOf(p), 8);
    // From now on TEMP exists, and a value outside the dynamic range is dropped instead of
    // clamped: 12 becomes neither 10 nor 8, and the 9 stays.
    p->setTemp(new CVariant(12));
    EXPECT_EQ(p->getValue(CParameter::Temp, false)->getLong(), 9) << "dropped";
    p->setTemp(new CVariant(5));
    EXPECT_EQ(tempOf(p), 5);
    p->setTemp(new CVariant(9));
    EXPECT_EQ(tempOf(p), 5) << "out of the dynamic range while TEMP is set: dropped";
    // While a dynamic maximum is set, getMax returns it in place of the fixed 10.
    EXPECT_EQ(p->getMax()->getLong(), 8);
    EXPECT_TRUE(!p->hasNoMax());

    Ptr fresh = rangedLong();
    fresh->setDynamicMax(new CVariant(8));
    fresh->setTemp(new CVariant(12));
    EXPECT_EQ(fresh->getValue(CParameter::Temp, false)->getLong(), 10) << "a first TEMP is held to MAX";
    EXPECT_EQ(tempOf(fresh), 8);
    fresh->setDynamicMin(new CVariant(9));
    EXPECT_EQ(tempOf(fresh), 8) << "min above max yields the max";
    // The dynamic limits never altered the stored TEMP, so the 10 shows again as soon as the
    // maximum is gone; it also satisfies the dynamic minimum 9 that is still set.
    fresh->clearDynamicMax();
    EXPECT_EQ(tempOf(fresh), 10);
    fresh->clearDynamicMin();
    EXPECT_EQ(fresh->getMin()->getLong(), 0);
}

TEST_F(CParameterTest, ClearingLayers)
{
    Ptr locked = rangedLong(kLongId);
    locked->setUser(new CVariant(3));
    log.clear();
    EXPECT_FALSE(locked->clearLayer(CParameter::User)) << "no flag 0x02";
    EXPECT_TRUE(locked->hasLayer(CParameter::User));
    EXPECT_FALSE(locked->clearLayer(CParameter::Temp));
    EXPECT_TRUE(log.empty());

    Ptr clearable = rangedLong(kClearableId);
    clearable->setUser(new CVariant(3));
    clearable->setTemp(new CVariant(4));
    // Forgets what the setters reported, so that the count below covers the clears alone.
    log.clear();
    EXPECT_TRUE(clearable->clearLayer(CParameter::User));
    EXPECT_TRUE(clearable->clearLayer(CParameter::Temp));
    // USER is already gone, so this returns false and adds no entry: three calls, two
    // notifications.
    EXPECT_FALSE(clearable->clearLayer(CParameter::User));
    EXPECT_EQ(log.size(), 2u);
    clearable->clearTemp();
    EXPECT_EQ(log.size(), 3u) << "clearTemp always notifies";
    EXPECT_EQ(tempOf(clearable), 5);
}

TEST_F(CParameterTest, ObserversAreToldInOrderOnce)
{
    // Declared before p and q, so it outlives the parameters that are given its address.
    Recorder b(log, "B");
    Ptr p = parameter(kLongId);
    p->addObserver(&recorder);
    p->addObserver(&b);
    // Adding an observer again or adding null has no effect, as the single A and B in the log
    // show.
    p->addObserver(&recorder);
    p->addObserver(nullptr);
    p->setDefault(new CVariant(1));
    EXPECT_EQ(log, (std::vector<std::string>{"A:157", "B:157"}));
    log.clear();
    p->removeObserver(&recorder);
    p->setMin(new CVariant(0));
    EXPECT_EQ(log, (std::vector<std::string>{"B:157"}));

    // An observer that removes another before it is told: the other is not told.
    struct Remover : CParameter::CParameterCB {
        CParameter::CParameterCB* other = nullptr;
        void parameterChanged(CParameter& changed) override { changed.removeObserver(other); }
    } remover;
    remover.other = &b;
    Ptr q = parameter(kLongId);
    // The order matters: the remover must be told before b, so that b is taken out while the
    // notification is still running.
    q->addObserver(&remover);
    q->addObserver(&b);
    log.clear();
    q->setTemp(new CVariant(1));
    EXPECT_TRUE(log.empty());
}

TEST_F(CParameterTest, CopiesShareValuesButNotObservers)
{
    Ptr original = rangedLong();
    original->setUser(new CVariant(7));
    original->setDynamicMax(new CVariant(6));
    Ptr copy(original->clone());
    // Compares the addresses of the variants, not their contents.
    EXPECT_EQ(copy->getValue(CParameter::User, false), original->getValue(CParameter::User, false)) << "shared";
    // Releasing the original shows that the copy holds its own reference to the shared values.
    original = nullptr;
    EXPECT_EQ(copy->getValue(CParameter::User, false)->getLong(), 7);
    EXPECT_EQ(tempOf(copy), 6) << "the dynamic range is copied";
    log.clear();
    copy->setTemp(new CVariant(2));
    EXPECT_TRUE(log.empty()) << "observers are not copied";

    Ptr target = parameter(kLongId, new CVariant(1));
    target->addObserver(&recorder);
    log.clear();
    // assign takes over the layers and the dynamic range, here TEMP 2 and maximum 6, without
    // telling the target's observers. Both parameters must have the same id; otherwise the process
    // stops.
    target->assign(*copy.get());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tempOf(target), 2);
    EXPECT_EQ(target->getMax()->getLong(), 6);
    Ptr plain = parameter(kLongId, new CVariant(1), new CVariant(0), new CVariant(10));
    target->assign(*plain.get());
    EXPECT_EQ(target->getMax()->getLong(), 10) << "the dynamic range goes with the assigned parameter";
}

TEST_F(CParameterTest, ComparisonsOfTheCurrentValues)
{
    Ptr a = parameter(kLongId, new CVariant(3));
    Ptr b = parameter(kLongId, new CVariant(4));
    Ptr other = parameter(kClearableId, new CVariant(3));
    EXPECT_TRUE(*a.get() != *b.get());
    EXPECT_TRUE(a->isLess(*b.get()));
    EXPECT_TRUE(b->isGreater(*a.get()));
    // The comparison uses the value in force, so TEMP 3 over DEFAULT 4 makes b equal to a.
    b->setTemp(new CVariant(3));
    EXPECT_TRUE(*a.get() == *b.get());
    EXPECT_FALSE(*a.get() == *other.get()) << "another id";
    Ptr text = parameter(kLongId, new CVariant("3"));
    EXPECT_FALSE(a->isLess(*text.get())) << "a text in a long parameter compares as nothing";
}

TEST_F(CParameterTest, NumberSettersMakeTheCatalogueType)
{
    Ptr f = parameter(kFloatId);
    f->setTempLong(3);
    EXPECT_TRUE(f->getValue(CParameter::Temp, false)->isFloat());
    Ptr l = parameter(kLongId);
    // The fraction is cut off towards zero: -2.9 gives -2, not -3.
    l->setTempFloat(-2.9f);
    EXPECT_EQ(tempOf(l), -2);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. A detour through float
    // would store 16777216.
    l->setUserLong(16777217);
    EXPECT_EQ(l->getValue(CParameter::User, false)->getLong(), 16777217) << "longs stay exact";
    Ptr b = parameter(kBoolId);
    b->setUserBool(true);
    EXPECT_TRUE(b->getValue(CParameter::User, false)->getBool());
    b->setTempFloat(0.0f);
    EXPECT_FALSE(b->getValue(CParameter::Temp, true)->getBool());
}

TEST_F(CParameterTest, References)
{
    struct Case {
        const char* text;
        bool known;
        std::int32_t id;
        std::int32_t layer;
    };
    // Without a layer suffix a reference means TEMP, and so does a suffix that is not exactly
    // USER, DEFAULT or TEMP, including lower case and "USER::X". An unknown name gives id -1, but
    // its layer is still read.
    const Case cases[] = {
        {"SEW_SPEED_LIMIT", true, 307, CParameter::Temp},
        {"SEW_SPEED_LIMIT::USER", true, 307, CParameter::User},
        {"SEW_SPEED_LIMIT::DEFAULT", true, 307, CParameter::Default},
        {"SEW_SPEED_LIMIT::TEMP", true, 307, CParameter::Temp},
        {"SEW_SPEED_LIMIT::user", true, 307, CParameter::Temp},
        {"SEW_SPEED_LIMIT::", true, 307, CParameter::Temp},
        {"SEW_SPEED_LIMIT::USER::X", true, 307, CParameter::Temp},
        {"NO_SUCH_PARAMETER::USER", false, -1, CParameter::User},
        {"", false, -1, CParameter::Temp},
    };
    for (const Case& c : cases) {
        // Starts at 0, which no case expects, so the check shows that the id is written even when
        // the name is unknown.
        std::int32_t id = 0;
        std::int32_t layer = 0;
        EXPECT_EQ(CParameter::parseReference(c.text, id, layer), c.known) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
        EXPECT_EQ(layer, c.layer) << c.text;
    }
}

TEST_F(CParameterTest, LiveCountsFollowTheObjects)
{
    const std::int32_t before = CParameter::getLiveCount(kTextId);
    {
        Ptr a = parameter(kTextId);
        Ptr b(a->clone());
        EXPECT_EQ(CParameter::getLiveCount(kTextId), before + 2);
        // The maximum is a peak that may date from earlier in the process, hence at least and not
        // exactly.
        EXPECT_GE(CParameter::getMaxLiveCount(kTextId), before + 2);
    }
    EXPECT_EQ(CParameter::getLiveCount(kTextId), before);
    // Ids without a counter, above or below the range, are answered with 0.
    EXPECT_EQ(CParameter::getLiveCount(708), 0);
    EXPECT_EQ(CParameter::getLiveCount(-1), 0);
}

// The value pool full: a value that only the heap could serve has no handle and is not stored;
// the parameter keeps what it had and works again once values come back.
TEST_F(CParameterTest, BeyondTheValuePoolNothingIsCorrupted)
{
    Ptr p = rangedLong();
    p->setTemp(new CVariant(4));
    // Keeps a reference to each variant taken, because a released one would go back to the pool at
    // once.
    std::vector<MMU::CRcPtr<CVariant>> held;
    while (CVariant::getPool().getFreeCount() > 0) held.emplace_back(new CVariant(1));
    ASSERT_EQ(CVariant::getPool().getUsedCount(), CVariant::kPoolSize);
    MMU::CRcPtr<CVariant> fromHeap(new CVariant(7));
    EXPECT_EQ(CVariant::toHandle(fromHeap.get()), CVariant::kNoHandle);
    log.clear();
    p->setTemp(fromHeap.get());
    p->setUser(new CVariant(8));  // from the heap as well, dropped at once
    EXPECT_EQ(tempOf(p), 4);
    EXPECT_FALSE(p->hasLayer(CParameter::User));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(traces.waitFor("PARI", "CParameter: CVariant pool exhausted, value not stored"));
    // The pool is still full here; cloning works because the copy refers to the variants of p.
    Ptr copy(p->clone());
    EXPECT_EQ(tempOf(copy), 4) << "copies share values without new ones";
    // Frees one place in the pool, enough for the variant of the next line to get a handle and be
    // stored.
    held.pop_back();
    p->setTemp(new CVariant(6));
    EXPECT_EQ(tempOf(p), 6);
}

TEST_F(CParameterTest, BeyondTheParameterPoolParametersWorkAlike)
{
    std::vector<Ptr> held;
    while (CParameter::getPool().getFreeCount() > 0) held.push_back(parameter(kLongId));
    Ptr extra = parameter(kLongId, new CVariant(3), new CVariant(0), new CVariant(10));
    // No index means that the parameter lies outside the pool. Unlike a variant from the heap, it
    // stays fully usable: 11 is cut to its MAX 10. The clone below also lies outside, as held
    // still fills the pool.
    EXPECT_EQ(CParameter::getPool().indexOf(extra.get()), MMU::CUntypedMemPool::kNoIndex);
    extra->setTemp(new CVariant(11));
    EXPECT_EQ(tempOf(extra), 10);
    Ptr copy(extra->clone());
    EXPECT_EQ(tempOf(copy), 10);
}

TEST_F(CParameterTest, BeyondTheAdditionalDataPoolObserversAreRefused)
{
    std::vector<Ptr> held;
    while (PARI::CParameterAdditionalData::getPool().getFreeCount() > 0) {
        held.push_back(parameter(kLongId));
        // Observers and the dynamic range live in the additional data, so adding an observer uses
        // up a place and brings the loop to its end.
        held.back()->addObserver(&recorder);
    }
    // rangedLong adds the recorder itself; with the pool drained that is refused with a trace,
    // while the parameter stays usable.
    Ptr extra = rangedLong();
    EXPECT_TRUE(traces.waitFor("PARI", "CParameter: CParameterAdditionalData pool exhausted"));
    log.clear();
    extra->setTemp(new CVariant(3));
    EXPECT_TRUE(log.empty());
    extra->setDynamicMax(new CVariant(1));
    EXPECT_EQ(tempOf(extra), 3) << "no dynamic range either";
    // Destroys the first parameter and so frees its additional data. The recorder must be added
    // again, since the refused attempt was not remembered.
    held.front() = nullptr;
    extra->addObserver(&recorder);
    extra->setTemp(new CVariant(4));
    EXPECT_EQ(log.size(), 1u);
}

TEST(CParameterDeathTest, MisuseStopsTheProcess)
{
    ScopedOSService service;
    const Ptr p(new CParameter(kLongId));
    // EXPECT_DEATH runs its statement in a child process, so p survives for the next checks; the
    // empty pattern accepts any error output. DEFAULT is the layer that must not be cleared.
    EXPECT_DEATH(p->clearLayer(CParameter::Default), "");
    EXPECT_DEATH(p->setMin(nullptr), "");
    EXPECT_DEATH(p->setDynamicMax(nullptr), "");
    EXPECT_DEATH(new CParameter(-1), "");
    const Ptr other(new CParameter(kClearableId));
    EXPECT_DEATH(p->assign(*other.get()), "");
    EXPECT_DEATH(Ptr()->getId(), "");
    // The number setters do not convert to text, so a text parameter refuses them by stopping the
    // process.
    EXPECT_DEATH(Ptr(new CParameter(kTextId))->setTempLong(1), "");
}
