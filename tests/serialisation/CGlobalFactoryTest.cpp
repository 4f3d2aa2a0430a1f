/*
 * Checks how SERI::CGlobalFactory turns class names into new objects. Known names give a fresh
 * object on each call, unknown ones an error line and a null pointer, and a bad registration ends
 * the process. The factory is one shared instance, so registrations made by the tests are confined
 * to death test statements, which run in a child process.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CGlobalFactory.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using SERI::CGlobalFactory;

namespace {

class CGlobalFactoryTest : public testing::Test {
protected:
    testing_support::TraceEnvironment m_trace;
};

}  // namespace

TEST_F(CGlobalFactoryTest, CreatesANewObjectOnEveryCall)
{
    // create() hands ownership to the caller, hence the unique_ptr.
    std::unique_ptr<SERI::IComplexType> a(CGlobalFactory::getInstance().create("CFixItem"));
    std::unique_ptr<SERI::IComplexType> b(CGlobalFactory::getInstance().create("CFixItem"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_STREQ(a->getName(), "CFixItem");
    EXPECT_NE(CGlobalFactory::getInstance().getCreator("CFixNode"), nullptr);
}

TEST_F(CGlobalFactoryTest, UnknownNamesGiveTheErrorLineAndNoObject)
{
    // Names must match exactly: a different case or a trailing blank is as unknown as a name that
    // was never registered.
    for (const char* name : {"CNope", "", "cfixitem", "CFixItem "}) {
        // Starts as a non-null dummy that is never dereferenced, so the null seen below must come
        // from create().
        SERI::IComplexType* created = reinterpret_cast<SERI::IComplexType*>(1);
        const std::string out =
            testing_support::captureStdout([&] { created = CGlobalFactory::getInstance().create(name); });
        EXPECT_EQ(created, nullptr) << name;
        EXPECT_EQ(out, std::string("SERI/Error/Default> SERI::CGlobalFactory: no class creator registered for class: ") +
                           name + "\n");
        EXPECT_EQ(CGlobalFactory::getInstance().getCreator(name), nullptr);
    }
}

TEST_F(CGlobalFactoryTest, RegisteringANameTwiceIsAFailedCheck)
{
    // Without a controller the failed check reports on stderr.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            SERI::CRegistrar("CFixItem", &SERI::createComplexType<fixtures::CFixItem>);
        },
        "Assertion failed!.*CGlobalFactory.cpp");
    // Both registrations happen inside the child process, so the name is not left behind in the
    // factory the other tests use.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            CGlobalFactory::getInstance().registerCreator("CKpLine", &SERI::createComplexType<fixtures::CFixItem>);
            CGlobalFactory::getInstance().registerCreator("CKpLine", &SERI::createComplexType<fixtures::CFixItem>);
        },
        "Assertion failed!.*CGlobalFactory.cpp");
    // A null creator is refused at registration rather than at the first create(). The pattern
    // asks for the factory's file name, so a death elsewhere does not pass.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            SERI::CRegistrar("CNoCreator", nullptr);
        },
        "Assertion failed!.*CGlobalFactory.cpp");
}
