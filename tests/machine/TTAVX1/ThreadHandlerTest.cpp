// The thread-tension manager's thread handler in a running system: the calibrate step loads the
// set of the thread QEL_TTA_CURRENT_THREAD names, and a change request of that parameter loads
// another stored thread or, for a thread without a set, changes nothing.
#include <gtest/gtest.h>

#include "TensionTesting.h"
#include "machine/TTAVX1/CThreadHandler.h"
#include "machine/TTAVX1/CThreadingRegulationMGR.h"
#include "machine/TTAVX1/Parameters.h"

using namespace tension_testing;

namespace {

// The set holds parameter 511 alone. The argument called minimum becomes its default value, while
// the range stays 0.0 to 10.0.
std::string threadSet(const std::string& name, const std::string& minimum)
{
    return "<root>\n<TTA_THREAD_" + name + " ID=\"1\" VERSION=\"0\">\n<ParameterSet ID=\"0\" VERSION=\"0\">\n<Content>\n"
           "<Element v=\"Parameter\">\n<ID>511 </ID>\n<Min>0.0</Min>\n<Max>10.0</Max>\n<Def>" + minimum +
           "</Def>\n</Element>\n</Content>\n</ParameterSet>\n</TTA_THREAD_" + name + ">\n</root>\n";
}

class ThreadHandlerTest : public TensionTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which writes the parameters to TTA1.xml; SILK is then
        // the thread the calibrate step finds.
        parameters.push_back({502, "", "", "SILK"});
        TensionTest::SetUp();
        if (HasFatalFailure()) return;
        // Listens to the thread name and to the one parameter of the thread sets, so a successful
        // change shows up as two announcements.
        tst.run([this] { announced = std::make_unique<ChangedProbe>(std::vector<std::int32_t>{502, 511}); });
    }
    void TearDown() override
    {
        // The probe lives on "TST" and is released there, before the base class takes down the
        // system.
        tst.run([this] { announced.reset(); });
        TensionTest::TearDown();
    }
    void addMoreManagers() override
    {
        // The 1 before the extension is the object's ID. Both files are written before the manager
        // is added, so they exist when it looks for them.
        testing_support::writeFile(root / "TTA_THREAD_SILK1.xml", threadSet("SILK", "2.5"));
        testing_support::writeFile(root / "TTA_THREAD_COTTON1.xml", threadSet("COTTON", "1.5"));
        add<TTAVX1::CThreadingRegulationMGR, TTAI::IThreadTensionAdjustmentMGR>(&TTAI::IThreadTensionAdjustmentMGR::setInstance);
    }
    TTAVX1::CThreadingRegulationMGR& manager()
    {
        // The cast holds because addMoreManagers installed exactly this class as the instance.
        return static_cast<TTAVX1::CThreadingRegulationMGR&>(*TTAI::IThreadTensionAdjustmentMGR::findInstance());
    }
    void settleManager()
    {
        // settle empties the workers and step advances the tick; alternating them lets work that
        // waits for a tick go on.
        for (int i = 0; i < 8; ++i) {
            settle();
            step();
        }
    }

    std::unique_ptr<ChangedProbe> announced;
};

}  // namespace

TEST_F(ThreadHandlerTest, TheCalibrateStepLoadsTheCurrentThreadAndWithoutItsConfigurationThereIsNoCalibration)
{
    EXPECT_TRUE(manager().getHandler()->isCalibrated());
    // The stored set TTA has 0.0 for 511, so 2.5 can only come from the thread's own set.
    EXPECT_EQ(TTAVX1::lastNumber(511), 2.5) << "the set TTA_THREAD_SILK announced";
    EXPECT_EQ(manager().getTensionCalibration(), nullptr) << "no TensionCalibration is stored";
    EXPECT_TRUE(wasTraced("TTAVX1", "No tension calibration"));
}

TEST_F(ThreadHandlerTest, AChangeRequestLoadsAStoredThreadAndAnUnknownOneChangesNothing)
{
    announced->seen();
    const std::size_t before = announced->seen().size();
    request(502, new PARI::CVariant("WOOL"));
    settleManager();
    EXPECT_EQ(announced->seen().size(), before) << "no set TTA_THREAD_WOOL: nothing announced";
    // The refused name is not kept: the last announced value is still SILK, shown in quotes
    // because it is a string.
    EXPECT_EQ(lastValue(502), "\"SILK\"");
    EXPECT_TRUE(wasTraced("TTAVX1", "No parameter set TTA_THREAD_WOOL is stored"));

    request(502, new PARI::CVariant("COTTON"));
    // Two more than before: 502 with the new name and 511 from the COTTON set.
    ASSERT_TRUE(announced->waitFor(before + 2));
    settleManager();
    EXPECT_EQ(TTAVX1::lastNumber(511), 1.5);
    EXPECT_EQ(lastValue(502), "\"COTTON\"");
    const MMU::CRcPtrConst<PARI::CParameter> current = PARI::CMsgPARParameterChanged::getLastParameter(502);
    EXPECT_EQ(current->getMin(), nullptr) << "announced with the name as DEFAULT and no range";
}
