// The stitch regulation's configuration record and the update table, written and read back,
// and the shipped objects as the persistence manager loads them.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interfaces/InterfaceTesting.h"
#include "machine/ASL/CAslConfigurations.h"
#include "machine/ASL/CUpdateTable.h"
#include "machine/ASL/KmtQueries.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "persistence/PLA/CPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"
#include "machine/ASL/CKmtVersions.h"
#include "support/FileAccessTesting.h"
#include "support/XmlenvTesting.h"
#include "system/SystemManagerTesting.h"

namespace {

using ASL::CAslConfigurations;

// A nested configuration part standing in for the sensor-data query, the sewing statechart or
// the sensor test: the attributes it declares are read and written.
class Part : public SERI::IComplexType {
public:
    // The values are sized in the body because m_values is declared before m_names and is
    // therefore initialised first, when m_names does not exist yet. The names are kept as plain
    // pointers, so they must outlive the part; string literals do.
    explicit Part(const char* name, std::vector<const char*> names = {}) : m_name(name), m_names(std::move(names))
    {
        m_values.resize(m_names.size());
    }
    const char* getName() const override { return m_name; }
    // Serves both directions, the context deciding whether a value is read or written. Name i
    // belongs to value i, so the order of the names given to the constructor is the order the
    // tests expect in m_values.
    void serialize(SERI::ISerContext& c) override
    {
        for (std::size_t i = 0; i < m_names.size(); ++i) SERI::stream(c, m_names[i], m_values[i]);
    }
    // The id is fixed, and setObjectId ignores what it is given, so loading cannot change it.
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}
    std::vector<std::uint32_t> m_values;

private:
    const char* m_name;
    std::vector<const char*> m_names;
};

// The record with its five links.
struct Record {
    // Sets all five links before the record is serialised, which does not work without them. They
    // point at members of this same object, so a Record must stay where it was built and not be
    // copied.
    Record()
    {
        configuration.setResolutionXQuery(&x);
        configuration.setResolutionYQuery(&y);
        configuration.setSensorData(&sensorData);
        configuration.setSewWithKmt(&sewing);
        configuration.setTestKmtSensor(&test);
    }
    // The queries get null for both constructor arguments because these tests never run them; they
    // only hold the retry maximum that the configuration hands over.
    ASL::CGetResolutionX x{nullptr, nullptr};
    ASL::CGetResolutionY y{nullptr, nullptr};
    // The attribute names must match those in the stored record, since a part streams nothing but
    // the names listed here.
    Part sensorData{"ASL_CGetSensorData", {"MaxSpeedMaindrive", "MinSpeedMaindrive", "MaxStopRPM"}};
    Part sewing{"ASL_CSewWithKmt", {"KMT_SWITCH_OFF_TIME", "START_STITCH_SPEED"}};
    Part test{"ASL_CTestKmtSensor", {"KMT_GETXYDATA_TIME"}};
    CAslConfigurations configuration;
};

// Reads from the source tree, so the tests see the very objects that are shipped and fail when
// their values are changed.
std::string shipped(const char* file)
{
    return testing_support::readFile(std::filesystem::path(QEL_SOURCE_DIR) / "data" / "ASL" / file);
}

// Goes through both formats: the shipped document is read into one record, written as object XML
// and read into a second one. The retry maximum is the value to watch, because the record passes
// it on to the two resolution queries, which are not elements of the XML themselves.
TEST(AslConfigurationsTest, TheShippedRecordRoundTripsAndHandsItsRetryMaximumToBothQueries)
{
    Record shippedRecord;
    ASSERT_EQ(testing_support::fromXmlenvDocument(shipped("ASL_CAslConfigurations1.xml"), shippedRecord.configuration), 1);
    const CAslConfigurations& read = shippedRecord.configuration;
    EXPECT_EQ(read.getResolutionRetryMax(), 2);
    EXPECT_EQ(shippedRecord.x.getRetryMax(), 2);
    EXPECT_EQ(shippedRecord.y.getRetryMax(), 2);
    EXPECT_EQ(read.getOnStreamErrorRetryCounterMax(), 2);
    EXPECT_EQ(read.getStitchLengthMin(), 1000u);
    EXPECT_EQ(read.getStitchLengthMax(), 4000u);
    EXPECT_EQ(read.getMsgCheckKmtFoot(), "Please check the sensor foot.");
    EXPECT_EQ(shippedRecord.sensorData.m_values, (std::vector<std::uint32_t>{1000, 100, 200}));
    EXPECT_EQ(shippedRecord.sewing.m_values, (std::vector<std::uint32_t>{8000, 160}));
    EXPECT_EQ(shippedRecord.test.m_values, (std::vector<std::uint32_t>{100}));

    // Object XML out and in again; writing hands the maximum over as well.
    shippedRecord.x.setRetryMax(0);
    const std::string xml = interface_testing::objectXml(shippedRecord.configuration);
    EXPECT_EQ(shippedRecord.x.getRetryMax(), 2);
    EXPECT_EQ(interface_testing::elementNames(xml),
              (std::vector<std::string>{"KMT_RESOLUTION_RETRY_MAX", "ON_STREAM_ERROR_RETRY_COUNTER_MAX",
                                        "KMT_Stitch_Length_Min", "KMT_Stitch_Length_Max", "KMT_FOOT_STITCH_WITH",
                                        "MsgCheckKmtFoot", "MsgKmtFootUpdateFailed", "MsgRemoveFoot",
                                        "KMTCalculationConfiguration", "SEW_WITH_KMT", "KMTSensorTest"}));
    // A fresh record with its own queries and parts, so whatever it holds afterwards came through
    // the XML.
    Record copy;
    ASSERT_TRUE(interface_testing::readXml(xml, copy.configuration));
    EXPECT_EQ(copy.configuration.getStitchLengthMax(), 4000u);
    EXPECT_EQ(copy.configuration.getMsgRemoveFoot(), read.getMsgRemoveFoot());
    EXPECT_EQ(copy.configuration.getMsgKmtFootUpdateFailed(), read.getMsgKmtFootUpdateFailed());
    EXPECT_EQ(copy.sensorData.m_values, shippedRecord.sensorData.m_values);
    EXPECT_EQ(copy.y.getRetryMax(), 2);
}

// None of the five setters is called, so serialising meets unset links. Googletest runs the
// statement in a child process, which lets the test program go on after the death, and it runs
// suites whose names end in DeathTest before the others.
TEST(AslConfigurationsDeathTest, ARecordWithoutItsLinksIsAProgrammingError)
{
    CAslConfigurations alone;
    EXPECT_DEATH(interface_testing::objectXml(alone), "");
}

// The factory of the speed calculations as the shipped record must name them: the eleven
// class names, each an object that takes its nested calculations and lists.
class Calculation : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    explicit Calculation(std::string name) : m_name(std::move(name)) {}
    // Each calculation owns what was streamed into it, and deleting one frees the whole tree below
    // it. Links that were never filled are null, which delete accepts.
    ~Calculation() override
    {
        for (IComplexType* c : {first, second, third}) delete c;
        for (IComplexType* f : filters) delete f;
    }
    const char* getName() const override { return m_name.c_str(); }
    // The class name decides what is nested: a filter set has three calculations, a filter list
    // any number of them, and the other nine kinds stream nothing. Passing *this as the factory
    // sends every nested object through create() again, so an unknown name is noticed at any
    // depth.
    void serialize(SERI::ISerContext& c) override
    {
        if (m_name == "CKMTFilterSet") {
            SERI::stream(c, "KMT1SpeedCalculation", first, *this);
            SERI::stream(c, "KMT2SpeedCalculation", second, *this);
            SERI::stream(c, "KMT3SpeedCalculation", third, *this);
        } else if (m_name == "CKMTFilterList") {
            SERI::stream(c, "Filters", filters, *this);
        }
    }
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}
    // An unknown name marks the test as failed but does not stop it, since ADD_FAILURE is not
    // fatal. The null returned means that no object was made.
    SERI::IComplexType* create(const std::string& name) override
    {
        for (const char* known : {"CKMTRPMFIR", "CKMTCalculateRPM", "CKMTDetectFabricMoved", "CKMTSpeedHysteresisPercentage",
                                  "CKMTFilterList", "CKMTSingleShot", "CKMTSpeedBoostFirstStitch", "CKMTFilterSet",
                                  "CKMTRPMMedian", "CKMTRPMAverage", "CKMTSpeedFilterSwitch"}) {
            if (name == known) return new Calculation(name);
        }
        ADD_FAILURE() << "not a speed calculation: " << name;
        return nullptr;
    }
    // Null until serialize() has filled them, which is why the loading test checks each one before
    // using it.
    IComplexType* first = nullptr;
    IComplexType* second = nullptr;
    IComplexType* third = nullptr;
    std::vector<IComplexType*> filters;

private:
    std::string m_name;
};

// Takes the place of the plain Part where the filter sets matter. It declares no attribute names
// and streams only the list of sets, whose entries its own factory creates and its destructor
// deletes.
class SensorData : public Part {
public:
    SensorData() : Part("ASL_CGetSensorData") {}
    ~SensorData() override
    {
        for (IComplexType* set : sets) delete set;
    }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "FilterSet", sets, factory); }
    // Used only to create others. Its name matches neither branch of Calculation::serialize, so it
    // would stream nothing itself.
    Calculation factory{"factory"};
    std::vector<IComplexType*> sets;
};

// The system with the persistence manager on a data root holding the shipped catalogue and the
// stitch regulation's stored objects.
class ShippedStitchRegulationTest : public sym_testing::Harness {
protected:
    // Order matters: the base set-up provides the file access with its data root, the catalogue
    // and objects are copied there, the persistence manager is registered, and only then is the
    // system started. A failed ASSERT here makes googletest skip the test body.
    void SetUp() override
    {
        Harness::SetUp();
        const auto* files = dynamic_cast<FSAWin32::CFileAccessFactory*>(FSAI::IAbstractFactory::getInstance());
        ASSERT_NE(files, nullptr);
        const std::filesystem::path data = std::filesystem::path(QEL_SOURCE_DIR) / "data";
        std::filesystem::copy_file(data / "ClassCatalog.oba", files->getDataRoot() / "ClassCatalog.oba");
        // Without the recursive option, copy takes the files directly inside the folder and leaves
        // out subfolders.
        std::filesystem::copy(data / "ASL", files->getDataRoot() / "ASL");
        auto* persistence = new PLA::CPersistenceMGR;
        persistence->registerWithThreadMgr();
        PLAI::IPersistenceMGR::registerSubSystem(persistence);
        start();
        // Start-up goes on after start() returns, so the output is polled until this line appears.
        // Loading an object earlier would race with it.
        ASSERT_TRUE(testing_support::eventually([&] {
            for (const std::string& line : output()) {
                if (line.starts_with("!!!!! No Modemaster set !!!!!")) return true;
            }
            return false;
        }));
    }
};

TEST_F(ShippedStitchRegulationTest, TheConfigurationWithAFilterSetAndTheUpdateTableLoadTogether)
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    ASSERT_NE(persistence, nullptr);
    Record record;
    SensorData sensorData;
    // Replaces the part linked by Record's constructor. It has to happen before loading, because
    // the filter sets are created while the record is being read.
    record.configuration.setSensorData(&sensorData);
    ASSERT_TRUE(persistence->loadObject(record.configuration));
    EXPECT_EQ(record.test.m_values, (std::vector<std::uint32_t>{100}));
    ASSERT_EQ(sensorData.sets.size(), 1u);
    // The static_cast holds because the list is filled through Calculation::create, which makes
    // nothing but Calculation objects.
    const auto& set = static_cast<const Calculation&>(*sensorData.sets[0]);
    for (const SERI::IComplexType* calculation : {set.first, set.second, set.third}) {
        ASSERT_NE(calculation, nullptr);
        EXPECT_STREQ(calculation->getName(), "CKMTFilterList");
        EXPECT_FALSE(static_cast<const Calculation*>(calculation)->filters.empty());
    }

    ASL::CKmtVersions versions;
    ASL::CUpdateTable table(&versions);
    ASSERT_TRUE(persistence->loadObject(table));
    ASSERT_EQ(table.getVersions().size(), 1u);
    EXPECT_EQ(table.getVersions()[0]->getApplicationRevision(), "00.33");
    // Loading again replaces the rows.
    ASSERT_TRUE(persistence->loadObject(table));
    EXPECT_EQ(table.getVersions().size(), 1u);
}

}  // namespace
