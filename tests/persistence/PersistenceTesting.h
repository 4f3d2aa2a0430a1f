// Fixture of the persistence tests: the framework on a stepped tick source, a temporary
// data root with the file-access factory on it, a fixture class catalogue, and small
// stored classes, one of which refers to a separately stored object.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/FileAccessTesting.h"
#include "framework/FrameworkTesting.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "serialisation/SERI/IReference.h"
#include "serialisation/SERI/Serialize.h"
#include "support/FakeTraceController.h"

namespace persistence_testing {

// "Speed" and "Label".
class CTestCfg : public SERI::IComplexType {
public:
    explicit CTestCfg(std::uint16_t id = 1) : id(id) {}
    const char* getName() const override { return "TestCfg"; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Speed", speed);
        SERI::stream(c, "Label", label);
    }
    std::uint16_t getObjectId() const override { return id; }
    void setObjectId(std::uint16_t value) override { id = value; }

    std::uint16_t id;
    std::int32_t speed = -1;
    std::string label = "constructed";
};

// A set of values stored on its own, as an object of the class "ParameterSet".
class CTestSet : public SERI::IComplexType {
public:
    const char* getName() const override { return "TestSet"; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Values", values); }
    std::uint16_t getObjectId() const override { return id; }
    void setObjectId(std::uint16_t value) override { id = value; }

    std::uint16_t id = 0;
    std::vector<std::int32_t> values;
};

// Its packer's set is the only object the reference takes.
class CTestSetRef : public SERI::IReference {
public:
    explicit CTestSetRef(CTestSet& set) : IReference("ParameterRef", "ParameterSet"), m_set(set) {}
    SERI::IComplexType* getObject() const override { return &m_set; }
    SERI::IComplexType* getObjectForReading() override { return &m_set; }
    void setObject(SERI::IComplexType* object) override
    {
        QEL_ASSERT(object == nullptr || object == &m_set);
        IReference::setObject(object);
    }

private:
    CTestSet& m_set;
};

// "Title" and the reference "ParameterSetRef" to its set.
class CTestPacker : public SERI::IComplexType {
public:
    explicit CTestPacker(std::uint16_t id = 3) : id(id) {}
    const char* getName() const override { return "TestPacker"; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Title", title);
        SERI::stream(c, "ParameterSetRef", reference);
    }
    std::uint16_t getObjectId() const override { return id; }
    void setObjectId(std::uint16_t value) override { id = value; }

    std::uint16_t id;
    std::string title;
    CTestSet set;
    CTestSetRef reference{set};
};

inline std::string xmlenv(const std::string& body)
{
    return "<root>\r\n" + body + "</root>\r\n";
}

// TestCfg (import X\TestCfg), TestPacker (references stored on their own), ParameterSet
// (next id 7).
inline std::string fixtureCatalogue()
{
    return xmlenv(
        "<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\r\n"
        "<CLASS_CATALOG>\r\n"
        "<Element v=\"PLA_CClassClass\">\r\n<ClassName>TestCfg</ClassName>\r\n"
        "<ImportFileName>X\\TestCfg</ImportFileName>\r\n</Element>\r\n"
        "<Element v=\"PLA_CClassClass\">\r\n<ClassName>TestPacker</ClassName>\r\n"
        "<ImportFileName>X\\TestPacker</ImportFileName>\r\n<Flags>1 </Flags>\r\n</Element>\r\n"
        "<Element v=\"PLA_CClassClass\">\r\n<ClassName>ParameterSet</ClassName>\r\n"
        "<ImportFileName>X\\ParameterSet</ImportFileName>\r\n</Element>\r\n"
        "</CLASS_CATALOG>\r\n"
        "<nextObjIds>\r\n<e>1 </e>\r\n<e>1 </e>\r\n<e>7 </e>\r\n</nextObjIds>\r\n"
        "</PLA_CClassCatalog>\r\n");
}

inline std::string testCfgFile(std::uint16_t id, std::int32_t speed, const std::string& label)
{
    return xmlenv("<TestCfg ID=\"" + std::to_string(id) + "\" VERSION=\"0\">\r\n<Speed>" + std::to_string(speed) +
                  " </Speed>\r\n<Label>" + label + "</Label>\r\n</TestCfg>\r\n");
}

// The framework (stepped ticks), a data root with the fixture catalogue and TestCfg1.xml,
// and a started persistence thread.
class PersistenceTest : public framework_testing::FrameworkTest {
protected:
    PersistenceTest()
    {
        base = folder.path();
        root = base / "root";
        std::filesystem::create_directories(root);
        TCSI::setTraceController(&traces);
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(root));
        testing_support::writeFile(root / "ClassCatalog.oba", fixtureCatalogue());
        testing_support::writeFile(root / "TestCfg1.xml", testCfgFile(1, 250, "import"));
    }
    ~PersistenceTest() override
    {
        FSAI::IAbstractFactory::deleteInstance();
        TCSI::setTraceController(nullptr);
    }
    void SetUp() override
    {
        FrameworkTest::SetUp();
        thread = startedThread("PLA");
    }

    testing_support::TemporaryFolder folder{"qel-pla"};
    testing_support::FakeTraceController traces;
    std::filesystem::path base;
    std::filesystem::path root;
    OXF::OMThread* thread = nullptr;
};

}  // namespace persistence_testing
