/*
 * Checks the class catalogue, which is read from ClassCatalog.oba in the test root while a
 * CClassCatalog is being constructed. A test that wants another catalogue must therefore replace
 * the file before it builds the object. The tests look classes up by name, feed in broken files,
 * and draw object ids through a callback that says which ids are taken. A catalogue that fails to
 * load can still be asked, and holds no class.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "PersistenceTesting.h"
#include "persistence/PLA/CClassCatalog.h"

using namespace persistence_testing;
using testing_support::captureStdout;

namespace {

class CClassCatalogTest : public PersistenceTest {};

}  // namespace

TEST_F(CClassCatalogTest, ShippedCatalogueNamesTheStoredClasses)
{
    const char* source = std::getenv("QEL_TEST_SOURCE_DIR");
    if (source == nullptr) GTEST_SKIP() << "QEL_TEST_SOURCE_DIR not set";
    // Must come before the constructor below, which reads whatever file lies in root at that
    // moment.
    std::filesystem::copy_file(std::filesystem::path(source) / "data" / "ClassCatalog.oba", root / "ClassCatalog.oba",
                               std::filesystem::copy_options::overwrite_existing);
    PLA::CClassCatalog catalogue;
    ASSERT_TRUE(catalogue.isLoaded());
    const PLA::IClassClass* expressions = catalogue.findClass("ExpressionNamespace");
    ASSERT_NE(expressions, nullptr);
    EXPECT_EQ(expressions->getImportFileName(), "PFE\\ExpressionNamespace");
    for (const char* name : {"CCV_ConditionSets", "ModeChangeWhiteList", "AutomaticUpdateController",
                             "ASL_CAslConfigurations", "ParameterSet", "MAC_CMachineObserver"}) {
        EXPECT_NE(catalogue.findClass(name), nullptr) << name;
    }
    // Parameter-set packers keep their sets as objects of their own.
    ASSERT_NE(catalogue.findClass("USC"), nullptr);
    // The mask lets other flags be set as well, whereas ParameterSet below must have none at all.
    EXPECT_EQ(catalogue.findClass("USC")->getFlags() & PLA::IClassClass::kStoreReferences,
              PLA::IClassClass::kStoreReferences);
    EXPECT_EQ(catalogue.findClass("ParameterSet")->getFlags(), 0u);
}

TEST_F(CClassCatalogTest, LooksNamesUpExactly)
{
    PLA::CClassCatalog catalogue;
    ASSERT_EQ(catalogue.getClassCount(), 3u);
    EXPECT_NE(catalogue.findClass("TestCfg"), nullptr);
    EXPECT_EQ(catalogue.findClass("testcfg"), nullptr);
    // A trailing blank counts as part of the name, so nothing is trimmed before the comparison.
    EXPECT_EQ(catalogue.findClass("TestCfg "), nullptr);
    EXPECT_EQ(catalogue.findClass(""), nullptr);
}

TEST_F(CClassCatalogTest, DamagedCatalogueHoldsNoClass)
{
    const std::string damaged[] = {
        "<root>\r\n<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\r\n<CLASS_CATALOG>\r\n",
        xmlenv("<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\r\n</PLA_CClassCatalog>\r\n"),
        xmlenv("<Other ID=\"1\" VERSION=\"1\">\r\n</Other>\r\n"),
        std::string("\x00\xFF garbage", 10),
    };
    std::vector<std::string> outs;
    for (const std::string& text : damaged) {
        testing_support::writeFile(root / "ClassCatalog.oba", text);
        std::unique_ptr<PLA::CClassCatalog> catalogue;
        // Constructed inside the capture because loading is what prints, but owned outside it so
        // that the checks below can still ask the object.
        outs.push_back(captureStdout([&] { catalogue = std::make_unique<PLA::CClassCatalog>(); }));
        EXPECT_FALSE(catalogue->isLoaded()) << text;
        EXPECT_EQ(catalogue->getClassCount(), 0u);
        EXPECT_EQ(catalogue->findClass("TestCfg"), nullptr);
        // The bytes of the damaged file reach the console escaped only.
        EXPECT_EQ(outs.back().find_first_of(std::string("\x00\xFF\r", 3)), std::string::npos) << outs.back();
    }
    EXPECT_NE(outs[0].find("the error is in ClassCatalog.oba, line 4"), std::string::npos) << outs[0];
}

TEST_F(CClassCatalogTest, HandsOutFreeIdsGoingRound)
{
    PLA::CClassCatalog catalogue;
    const PLA::IClassClass& sets = *catalogue.findClass("ParameterSet");
    const std::set<std::uint16_t> used = {7, 8, 10};
    auto isUsed = [&](std::uint16_t id) { return used.count(id) != 0; };
    // 7, 8 and 10 are taken, so 9 comes first; the next call goes on after 9, passes over 10 and
    // gives 11.
    EXPECT_EQ(catalogue.takeObjectId(sets, isUsed), 9);
    EXPECT_EQ(catalogue.takeObjectId(sets, isUsed), 11);
    auto allButTwo = [](std::uint16_t id) { return id != 2; };
    // 2 lies below the 11 handed out last, so it is found only if the search wraps round.
    EXPECT_EQ(catalogue.takeObjectId(sets, allButTwo), 2);
    // 0 stands for no id: here the callback reports every id as taken.
    EXPECT_EQ(catalogue.takeObjectId(sets, [](std::uint16_t) { return true; }), 0);
    PLA::CClassClass stranger("ParameterSet", "X", 0);
    // A class object that is not the catalogue's own gets no id, even though its name matches one
    // that is.
    EXPECT_EQ(catalogue.takeObjectId(stranger, isUsed), 0);
}
