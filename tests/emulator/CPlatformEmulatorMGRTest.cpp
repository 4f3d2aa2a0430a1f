// The emulator's manager loads the namespace that the class catalogue names, on a thread of
// its own, and lets its items announce themselves.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "EmulatorTesting.h"
#include "emulator/PFE/CPlatformEmulatorMGR.h"
#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "support/StepOutcome.h"

using namespace emulator_testing;

namespace {

class CPlatformEmulatorMGRTest : public EmulatorTest {
protected:
    void SetUp() override
    {
        EmulatorTest::SetUp();
        IOPMgr::CIOPointMGR::create();
    }
    void TearDown() override
    {
        if (PFE::CPlatformEmulatorMGR::getInstance() != nullptr) PFE::CPlatformEmulatorMGR::destroy();
        IOPMgr::CIOPointMGR::destroy();
        EmulatorTest::TearDown();
    }
    void writeCatalogue(const std::string& importFileName)
    {
        std::ofstream(root / "ClassCatalog.oba", std::ios::binary)
            << "<root>\r\n<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\r\n<CLASS_CATALOG>\r\n"
               "<Element v=\"PLA_CClassClass\">\r\n<ClassName>ExpressionNamespace</ClassName>\r\n<ImportFileName>"
            << importFileName << "</ImportFileName>\r\n</Element>\r\n</CLASS_CATALOG>\r\n<nextObjIds>\r\n<e>1 </e>\r\n</nextObjIds>\r\n"
               "</PLA_CClassCatalog>\r\n</root>\r\n";
    }
};

}  // namespace

TEST_F(CPlatformEmulatorMGRTest, LoadsTheCataloguedNamespaceAndItsItemsConfirmTheStep)
{
    writeCatalogue("PFE\\Machine");
    std::ofstream(root / "Machine1.xml", std::ios::binary)
        << document(floatingOutput("shown", "Speed", reference("Value", "speed")) + floatingInput("speed", "Speed", "3"));
    PFE::CPlatformEmulatorMGR::create();
    PFE::CPlatformEmulatorMGR& manager = *PFE::CPlatformEmulatorMGR::getInstance();
    ASSERT_NE(manager.getNamespace(), nullptr) << testing::PrintToString(traced());
    EXPECT_EQ(manager.getNamespace()->getSourceName(), "V:\\PFE\\Machine1.xml");
    EXPECT_EQ(manager.getNamespace()->getExpressions().at("speed")->peekValue(), 3.0);
    EXPECT_FALSE(IOPI::IIOPointMGR::getInstance()->existsIOPoint("diPowerDownDetection"));
    EXPECT_NE(IOPI::IIOPointMGR::getInstance()->getIOPoint("IO_IicDevice"), nullptr);

    testing_support::StepOutcome step;
    SYMI::CConfirmationTokenPtr token(new SYMI::CConfirmationToken(&step));
    manager.initializeItems(token);
    token = nullptr;
    EXPECT_EQ(step.done, 1);
    EXPECT_EQ(PFEI::CMsgPFEChangeItemValue::itemReceivers().getReceiverCount("Speed"), 1);
}

TEST_F(CPlatformEmulatorMGRTest, WithoutItsNamespaceTheEmulatorRunsOnTheBuiltInOne)
{
    PFE::CPlatformEmulatorMGR::create();
    ASSERT_NE(PFE::CPlatformEmulatorMGR::getInstance()->getNamespace(), nullptr);
    EXPECT_EQ(PFE::CPlatformEmulatorMGR::getInstance()->getNamespace()->getSourceName(), "the built-in namespace");
    EXPECT_TRUE(wasTraced("no class catalogue entry \"ExpressionNamespace\": the emulator runs on the built-in namespace"));
    PFE::CPlatformEmulatorMGR::destroy();
    EXPECT_FALSE(IOPI::IIOPointMGR::getInstance()->existsIOPoint("diPowerDownDetection"));

    writeCatalogue("Missing");
    PFE::CPlatformEmulatorMGR::create();
    EXPECT_TRUE(wasTraced("V:\\Missing1.xml: the expression namespace file cannot be read"));
    EXPECT_TRUE(wasTraced("V:\\Missing1.xml: the expression namespace is refused; the emulator runs on the built-in namespace"));
    EXPECT_TRUE(IOPI::IIOPointMGR::getInstance()->existsIOPoint("diPowerDownDetection"));
    EXPECT_TRUE(IOPI::IIOPointMGR::getInstance()->existsIOPoint("IO_IicDevice"));
}
