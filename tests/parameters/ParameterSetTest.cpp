/*
 * Exercises the operations of parameter sets in both kinds: set algebra, merging, lookups,
 * copying, applying requests and handling layers by flags. The kinds differ in ownership: where
 * sets are combined or copied, a CRwParamSet takes clones while a CReadParamSet shares the members
 * themselves, so many checks compare pointers as well as values. Tests fill sets with fresh
 * parameters, run one operation and compare the set as text through contents(). A read-write set
 * also passes changes of its members on to its observers, for as long as they are members. Misuse,
 * such as using an operand as the result, ends the process.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ParamTesting.h"
#include "parameters/PARI/CReadParamSet.h"
#include "parameters/PARI/CRwParamSet.h"

using namespace param_testing;
using PARI::CParameter;
using PARI::CReadParamSet;
using PARI::CRwParamSet;
using PARI::CVariant;
using PARI::IParameterSet;
using Ptr = MMU::CRcPtr<CParameter>;
using ConstPtr = MMU::CRcPtrConst<CParameter>;

namespace {

// Counts what a set passes on.
class Counter : public CParameter::CParameterCB {
public:
    void parameterChanged(CParameter& changed) override { ids.push_back(changed.getId()); }
    std::vector<std::int32_t> ids;
};

class ParameterSetTest : public ParamTest {
protected:
    // Members of the ids, each holding the text as DEFAULT (long parameters hold it as a number).
    static void fill(IParameterSet& set, std::initializer_list<std::int32_t> ids, const char* tag)
    {
        // Each call makes new objects, so two sets filled with the same id hold different members.
        for (std::int32_t id : ids) set.add(parameter(id, new CVariant(std::string(tag))));
    }
    // "id:value" of every member in iteration order.
    static std::string contents(const IParameterSet& set)
    {
        std::string out;
        IParameterSet::CIterator it;
        // The loop has no step of its own because getAt() also moves the iterator on; a second
        // call in the body would skip a member.
        for (set.begin(it); set.isValid(it);) {
            const ConstPtr member = set.getAt(it);
            std::string value;
            // Reads the value in effect: TEMP if there is one, otherwise the layers below it.
            CVariant::toString(member->getValue(CParameter::Temp, true), value);
            // Numbers end with a blank and strings do not; dropping it gives both the same
            // separator, as in "307:1 ".
            if (!value.empty() && value.back() == ' ') value.pop_back();
            out += std::to_string(member->getId()) + ":" + value + " ";
        }
        return out;
    }
    // A template so that it takes both the counted pointer and its const variant; it suits only
    // parameters whose value reads as a long.
    template <class P>
    static std::int32_t tempOf(const P& p)
    {
        return p->getValue(CParameter::Temp, true)->getLong();
    }
};

}  // namespace

TEST_F(ParameterSetTest, AlgebraInBothKinds)
{
    struct Case {
        const char* name;
        std::function<void(IParameterSet& a, const IParameterSet& b, IParameterSet& result)> build;
        std::string result;
        std::string a;  // this set after the operation
    };
    const std::string untouched = "1:\"a\" 2:\"a\" 3:\"a\" ";
    // With a = {1, 2, 3} and b = {2, 3, 4}, the difference is symmetric and has 1 from a and 4
    // from b. Intersection and union take a's member where both have the id. Only merge changes a:
    // it takes 2, 3 and 4 from b, and the result receives the members it replaced.
    const Case cases[] = {
        {"difference", [](IParameterSet& a, const IParameterSet& b, IParameterSet& r) { a.buildDifference(b, r); },
         "1:\"a\" 4:\"b\" ", untouched},
        {"intersection", [](IParameterSet& a, const IParameterSet& b, IParameterSet& r) { a.buildIntersection(b, r); },
         "2:\"a\" 3:\"a\" ", untouched},
        {"union", [](IParameterSet& a, const IParameterSet& b, IParameterSet& r) { a.buildUnion(b, r); },
         "1:\"a\" 2:\"a\" 3:\"a\" 4:\"b\" ", untouched},
        {"merge", [](IParameterSet& a, const IParameterSet& b, IParameterSet& r) { a.merge(b, r); },
         "2:\"a\" 3:\"a\" ", "1:\"a\" 2:\"b\" 3:\"b\" 4:\"b\" "},
    };
    // Ids 1 to 4 are not all strings; the texts still tell which set a member came from.
    for (bool readOnly : {false, true}) {
        for (const Case& c : cases) {
            std::unique_ptr<IParameterSet> a(readOnly ? static_cast<IParameterSet*>(new CReadParamSet) : new CRwParamSet);
            std::unique_ptr<IParameterSet> result(readOnly ? static_cast<IParameterSet*>(new CReadParamSet)
                                                           : new CRwParamSet);
            CReadParamSet b;
            fill(*a, {1, 2, 3}, "a");
            fill(b, {2, 3, 4}, "b");
            // The old member 5 must be gone from each result, which shows that the operations
            // empty the result set first.
            fill(*result, {5}, "old");
            CReadParamSet before;
            // A read-only union keeps the original members for the pointer comparison below. It
            // has to be built before the operation, because merge replaces members of a.
            a->buildUnion(b, before);
            c.build(*a, b, *result);
            EXPECT_EQ(contents(*result), c.result) << c.name << (readOnly ? " read-only" : " read-write");
            EXPECT_EQ(contents(*a), c.a) << c.name << (readOnly ? " read-only" : " read-write");
            EXPECT_EQ(contents(b), "2:\"b\" 3:\"b\" 4:\"b\" ") << c.name;
            // A read-write result holds clones, a read-only one the members themselves.
            const ConstPtr first = result->getById(c.result[0] - '0');
            // The first expected id has one digit, so its character alone gives the id. Equal
            // pointers mean that the member was shared, which must hold for the read-only kind and
            // must not for the read-write kind.
            EXPECT_EQ(first.get() == before.getById(first->getId()).get(), readOnly) << c.name;
        }
    }
}

TEST_F(ParameterSetTest, MergeReplacesWithTheOthersMembers)
{
    CReadParamSet mine, theirs, replaced;
    const Ptr kept = parameter(1, new CVariant(1));
    const Ptr old = parameter(2, new CVariant(2));
    const Ptr incoming = parameter(2, new CVariant(20));
    mine.add(kept);
    mine.add(old);
    theirs.add(incoming);
    mine.merge(theirs, replaced);
    // An id that the other set lacks keeps its very object; for a shared id the incoming object
    // moves in and the old one goes to the third set.
    EXPECT_EQ(mine.getById(1).get(), kept.get());
    EXPECT_EQ(mine.getById(2).get(), incoming.get());
    EXPECT_EQ(replaced.getById(2).get(), old.get());

    CRwParamSet own;
    own.add(kept);
    own.add(old);
    own.merge(theirs, replaced);
    EXPECT_NE(own.getById(2).get(), incoming.get()) << "a read-write set takes clones";
    EXPECT_EQ(tempOf(own.getById(2)), 20);
}

TEST_F(ParameterSetTest, InsertReplacesAndTheOldMemberFallsSilent)
{
    CRwParamSet set;
    Counter counter;
    set.addObserver(&counter);
    const Ptr first = parameter(307, new CVariant(1));
    const Ptr second = parameter(307, new CVariant(2));
    // addShared() keeps the given object itself, so the test can change it through its own pointer
    // and see whether the set reports it.
    set.addShared(first);
    set.addShared(second);
    EXPECT_EQ(set.size(), 1);
    // The first parameter was replaced by the second under the same id, so the set no longer
    // listens to it.
    first->setTemp(new CVariant(5));
    EXPECT_TRUE(counter.ids.empty());
    second->setTemp(new CVariant(6));
    EXPECT_EQ(counter.ids, (std::vector<std::int32_t>{307}));
    set.removeObserver(&counter);
    second->setTemp(new CVariant(7));
    EXPECT_EQ(counter.ids.size(), 1u) << "removed from the set's observers";
    set.clear();
    // The observer is added again after clear(), so the silence that follows is due to the cleared
    // member and not to the removal above.
    set.addObserver(&counter);
    second->setTemp(new CVariant(8));
    EXPECT_EQ(counter.ids.size(), 1u) << "cleared members do not report";
    // A null pointer is ignored here, whereas add() and addParameter() end the process on one.
    set.insert(nullptr);
    EXPECT_EQ(set.size(), 0);
}

TEST_F(ParameterSetTest, IterationAndLookups)
{
    CRwParamSet set;
    fill(set, {700, 3, 56}, "x");
    IParameterSet::CIterator it;
    set.begin(it);
    std::vector<std::int32_t> ids;
    while (set.isValid(it)) ids.push_back(set.getIdAt(it));
    // The ids come out ascending, not in the order they were added. The loop above ends because
    // getIdAt() moves on with each call.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 56, 700}));
    EXPECT_EQ(set.getIdAt(it), -1);
    EXPECT_EQ(set.getIdAt(it), -1) << "stays at the end";
    EXPECT_TRUE(set.next(it).isNull());
    EXPECT_TRUE(set.getAt(it).isNull());
    EXPECT_TRUE(set.getParameter(4).isNull());
    EXPECT_TRUE(set.getById(4).isNull());
    EXPECT_TRUE(set.contains(56));
    const Ptr copy = set.getParameterCopy(56);
    EXPECT_NE(copy.get(), set.getParameter(56).get());
    // take() removes the member and hands it to the caller; for an id that is not there it returns
    // null.
    const Ptr taken = set.take(56);
    EXPECT_FALSE(set.contains(56));
    EXPECT_EQ(taken->getId(), 56);
    EXPECT_TRUE(set.take(56).isNull());
    set.remove(3);
    // Removing an id that is already gone does nothing, so only 700 is left.
    set.remove(3);
    EXPECT_EQ(set.size(), 1);
}

TEST_F(ParameterSetTest, CopiesCloneOrShare)
{
    CRwParamSet source;
    source.setObjectId(9);
    source.add(parameter(307, new CVariant(3)));
    CRwParamSet copy(source);
    copy.getParameter(307)->setTemp(new CVariant(4));
    EXPECT_EQ(tempOf(source.getById(307)), 3);
    // The object id is treated differently by each way of copying: a read-write copy starts at 0,
    // a read-only copy takes over the 9, and assignment leaves the target's own id in place.
    EXPECT_EQ(copy.getObjectId(), 0);
    // Self-assignment must not empty the set before copying from it.
    copy = copy;
    EXPECT_EQ(copy.size(), 1);

    CReadParamSet view;
    view.setObjectId(9);
    view.add(source.getParameter(307));
    CReadParamSet viewCopy(view);
    EXPECT_EQ(viewCopy.getById(307).get(), source.getById(307).get());
    EXPECT_EQ(viewCopy.getObjectId(), 9);
    CReadParamSet assigned;
    assigned.setObjectId(2);
    assigned = view;
    EXPECT_EQ(assigned.getObjectId(), 2);
    EXPECT_EQ(assigned.size(), 1);

    CReadParamSet other;
    other.addAll(source);
    other.addAll(view);
    // Both sources hold parameter 307, and an id can be in a set only once.
    EXPECT_EQ(other.size(), 1);
    CRwParamSet shared;
    source.shareTo(shared);
    // shareTo() passes on the members themselves even though the target is a read-write set,
    // unlike the copy made above.
    EXPECT_EQ(shared.getById(307).get(), source.getById(307).get());
}

TEST_F(ParameterSetTest, ApplyingAndIncrementingRequests)
{
    CRwParamSet set;
    set.add(parameter(307, new CVariant(5), new CVariant(0), new CVariant(10)));
    set.add(parameter(14, new CVariant(1.5f)));
    set.add(parameter(20, new CVariant(false)));
    set.add(parameter(259, new CVariant("a")));

    // A request for a parameter that the set does not hold gives null.
    EXPECT_TRUE(set.applyTemp(parameter(157, new CVariant(1)).get()).isNull());
    const Ptr member = set.applyTemp(parameter(307, new CVariant(12)).get());
    ASSERT_FALSE(member.isNull());
    // The requested 12 is held at the maximum of 10.
    EXPECT_EQ(tempOf(member), 10);
    EXPECT_EQ(set.applyTemp(parameter(307, new CVariant(10)).get()).get(), member.get()) << "also when nothing changed";

    struct Step {
        std::int32_t id;
        CVariant* step;
        std::string after;
    };
    // The steps for 307 build on each other, starting from the TEMP of 10: 10 - 3 = 7, 7 + 2.9
    // ends at 9 without the fraction, and 9 + 50 is held at 10. The float goes from 1.5 to 1.75.
    // The bool and the string cannot be incremented and stay as they are, but their members are
    // still returned.
    const Step steps[] = {
        {307, new CVariant(-3), "7 "},
        {307, new CVariant(2.9f), "9 "},
        {307, new CVariant(50), "10 "},
        {14, new CVariant(0.25f), "1.75000000e+00 "},
        {20, new CVariant(1), "0 "},
        {259, new CVariant(1), "\"a\""},
    };
    for (const Step& s : steps) {
        const Ptr reached = set.incrementTemp(parameter(s.id, s.step).get());
        ASSERT_FALSE(reached.isNull()) << s.id;
        std::string text;
        EXPECT_EQ(CVariant::toString(reached->getValue(CParameter::Temp, true), text), s.after) << s.id;
    }
    EXPECT_TRUE(set.incrementTemp(parameter(1, new CVariant(1)).get()).isNull());

    CReadParamSet requests, reached;
    requests.add(parameter(307, new CVariant(1)));
    requests.add(parameter(157, new CVariant(1)));
    set.applyTempCollect(requests, reached);
    // Only members that were found are collected, so the request for 157 leaves no trace.
    EXPECT_EQ(contents(reached), "307:1 ");
    set.applyTempAll(requests);
    EXPECT_EQ(tempOf(set.getById(307)), 1);
}

TEST_F(ParameterSetTest, ARequestWithoutAnyValueChangesNothing)
{
    CRwParamSet set;
    set.add(parameter(307, new CVariant(5)));
    set.getParameter(307)->setTemp(new CVariant(6));
    Ptr bare;
    // The streamer gets the address of the pointer and fills it while reading. The document has
    // only an ID, so the resulting parameter carries no value.
    CParameter::CStreamer reader(&bare);
    ASSERT_EQ(fromXmlenvDocument(lines({"<root>", "<Parameter ID=\"0\" VERSION=\"0\">", "<ID>307</ID>", "</Parameter>",
                                        "</root>"}),
                                 reader),
              1);
    ASSERT_FALSE(bare.isNull());
    EXPECT_FALSE(set.applyTemp(bare.get()).isNull());
    // A request without a value leaves the TEMP of 6 alone instead of clearing it; the member is
    // returned all the same.
    EXPECT_EQ(tempOf(set.getById(307)), 6);
    EXPECT_FALSE(set.incrementTemp(bare.get()).isNull());
    EXPECT_EQ(tempOf(set.getById(307)), 6);
}

TEST_F(ParameterSetTest, LayersByFlagsCommitAndReplace)
{
    // 307 flags 0x4B, 138 0x4D (no 0x02), 157 0x00, 649 0x61.
    CRwParamSet set;
    set.add(parameter(307, new CVariant(1)));
    set.add(parameter(138, new CVariant("de")));
    set.add(parameter(157, new CVariant(1)));
    set.add(parameter(649, new CVariant(1.0f)));
    // Runs again before each case, because the case before it has cleared layers. The values are
    // cloned since the DEFAULT still belongs to the parameter.
    auto setLayers = [&] {
        for (std::int32_t id : {307, 138, 157, 649}) {
            const Ptr p = set.getParameter(id);
            p->setUser(p->getValue(CParameter::Default, false)->clone());
            p->setTemp(p->getValue(CParameter::Default, false)->clone());
        }
    };
    struct Case {
        std::int32_t layer;
        std::uint32_t mask;
        std::string cleared;
    };
    // A member is cleared if its flags share a bit with the mask, and for USER only if it also has
    // 0x02. 0x0C meets 0x4B and 0x4D, so TEMP goes from 307 and 138 but USER only from 307. No
    // flags contain 0x10, and 157 with 0x00 is missed even by 0x7F.
    const Case cases[] = {
        {CParameter::Temp, 0x0C, "138:\"de\" 307:1 "},
        {CParameter::User, 0x0C, "307:1 "},
        {CParameter::User, 0x20, ""},  // 649 lacks 0x02
        {CParameter::Temp, 0x10, ""},
        {CParameter::Temp, 0x7F, "138:\"de\" 307:1 649:1.00000000e+00 "},
    };
    for (const Case& c : cases) {
        setLayers();
        CReadParamSet cleared;
        set.clearLayer(c.layer, cleared, c.mask);
        EXPECT_EQ(contents(cleared), c.cleared) << c.layer << " " << c.mask;
    }
    setLayers();
    CReadParamSet cleared;
    set.clearLayerOfId(CParameter::User, cleared, 138);
    EXPECT_EQ(cleared.size(), 0) << "138 lacks 0x02";
    // The id -1 stands for the whole set, still subject to 0x02, so only 307 loses USER and the
    // other three keep theirs.
    set.clearLayerOfId(CParameter::User, cleared, -1);
    EXPECT_EQ(contents(cleared), "307:1 ");
    EXPECT_EQ(set.countValues(CParameter::User), 3);
    // This one takes no mask and ignores the flags: even 157 with 0x00 loses its TEMP.
    set.clearLayerAll(CParameter::Temp);
    EXPECT_EQ(set.countValues(CParameter::Temp), 0);

    set.getParameter(307)->setTemp(new CVariant(9));
    CReadParamSet committed;
    // Only 307 has a TEMP at this point, so it is the only one committed; the 9 also gives it back
    // the USER value cleared before.
    set.commitTempToUser(committed);
    EXPECT_EQ(contents(committed), "307:9 ");
    EXPECT_EQ(set.getById(307)->getValue(CParameter::User, false)->getLong(), 9);
    EXPECT_TRUE(set.getById(307)->hasLayer(CParameter::Temp)) << "TEMP stays";

    CReadParamSet withUser, withTemp;
    set.collectUserValues(withUser);
    set.collectTempValues(withTemp);
    EXPECT_EQ(withUser.size(), 4);
    EXPECT_EQ(contents(withTemp), "307:9 ");

    CRwParamSet users;
    users.add(parameter(157, new CVariant(42)));
    set.setUserFromAll(users);
    // The 42 was the DEFAULT of the given parameter and becomes the USER value of the member.
    EXPECT_EQ(set.getById(157)->getValue(CParameter::User, false)->getLong(), 42);

    CReadParamSet source, replaced;
    const Ptr newer = parameter(157, new CVariant(7));
    source.add(newer);
    source.add(parameter(1, new CVariant(1)));
    set.replaceFrom(source, replaced);
    // Only ids already in the set are replaced, so 1 is not added. Unlike merge, the collected set
    // shows the new value 7 and not the old 42, whose USER layer went with the old member.
    EXPECT_EQ(contents(replaced), "157:7 ");
    EXPECT_EQ(tempOf(set.getById(157)), 7);
    EXPECT_NE(set.getById(157).get(), newer.get());
    EXPECT_FALSE(set.contains(1));
}

TEST(ParameterSetDeathTest, MisuseStopsTheProcess)
{
    ScopedOSService service;
    CRwParamSet a, b;
    EXPECT_DEATH(a.add(Ptr()), "");
    EXPECT_DEATH(a.addParameter(nullptr), "");
    // The result set is emptied before it is filled, so it must not be one of the operands,
    // neither this set nor the other.
    EXPECT_DEATH(a.buildUnion(b, a), "");
    EXPECT_DEATH(a.buildIntersection(b, b), "");
}
