// The fixture of the presser-foot recognition tests: the parameter services of a running system
// (persistence, parameter controller) on a data root holding the test's foot sets, the
// recognition's stored objects and the set "PFR", and the foot-recognition wiring of the shipped
// machine (the select outputs and the signal of data/ExpressionNamespace1.xml, the foot code in
// the item AttachedPresserFootType). The recognition's objects are made on the worker "PFR";
// probes and senders live on "TST".
//
// Foot world of the tests: optic id 5 is the family "QEL_PFT_FAMILY_A" with the feet A1 and A2,
// 6 the family "QEL_PFT_FAMILY_B" with B1, 7 the one-foot family "QEL_PFT_Z" (foot Z).
#pragma once

#include "support/BuildPaths.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "emulator/EmulatorTesting.h"
#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CInputExpression.h"
#include "machine/PFRPelmo2/FootTables.h"
#include "machine/PFRPelmo2/TraceChannel.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/ParamSystemTesting.h"
#include "support/TemporaryFolder.h"

namespace recognition_testing {

using param_system_testing::ChangedProbe;
using param_system_testing::valueOf;
using testing_support::eventually;

struct SetParameter {
    std::int32_t id;
    std::string def;  // as written; "" for no value
};

// A value as valueOf writes it, plainly: no trailing blank, texts without quotes, the texts of a
// list joined by ",".
inline std::string plain(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty() || text.front() != '"') return text;
    std::string joined;
    bool inside = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') {
            joined += text[i];
        } else if (inside) {
            inside = false;
        } else {
            if (i != 0) joined += ',';
            inside = true;
        }
    }
    return joined;
}

inline std::string setText(const std::string& name, const std::vector<SetParameter>& parameters)
{
    std::string text = "<root>\n<" + name + " ID=\"1\" VERSION=\"0\">\n<ParameterSet ID=\"0\" VERSION=\"0\">\n<Content>\n";
    for (const SetParameter& p : parameters) {
        text += "<Element v=\"Parameter\">\n<ID>" + std::to_string(p.id) + " </ID>\n";
        if (!p.def.empty()) text += "<Def>" + p.def + "</Def>\n";
        text += "</Element>\n";
    }
    return text + "</Content>\n</ParameterSet>\n</" + name + ">\n</root>\n";
}

inline std::string names(const std::vector<std::string>& feet)
{
    std::string text;
    for (const std::string& foot : feet) text += "<e>" + foot + "</e>";
    return text;
}

// The sets of the tests: name and content. The default set holds 160 and 350; foot A2 also
// 248, which the default set lacks.
inline std::vector<std::pair<std::string, std::string>> footSets()
{
    return {
        {"QEL_PFT_0_DEFAULT", setText("QEL_PFT_0_DEFAULT", {{160, "50 "}, {350, ""}, {356, "0 "}})},
        {"QEL_PFT_FAMILY_A", setText("QEL_PFT_FAMILY_A", {{160, "30 "}, {368, names({"A1", "A2"})}})},
        {"QEL_PFT_FAMILY_B", setText("QEL_PFT_FAMILY_B", {{160, "40 "}, {368, names({"B1"})}})},
        {"QEL_PFT_Z", setText("QEL_PFT_Z", {{160, "70 "}})},
        {"QEL_PFT_A1", setText("QEL_PFT_A1", {{160, "35 "}, {350, "A1"}})},
        {"QEL_PFT_A2", setText("QEL_PFT_A2", {{160, "36 "}, {248, "0 "}, {350, "A2"}})},
        {"QEL_PFT_B1", setText("QEL_PFT_B1", {{160, "45 "}, {350, "B1"}})},
        {"PFR", setText("PFR", {{50, ""}})},
    };
}

struct LoaderConfig {
    bool loadOnOpticRecognized = false;
    bool rememberLastSelectedFoot = false;
    bool saveFoot = true;
    std::string condition = "SelectedPresserfootFitsToOptic";
};

inline std::string loaderText(const LoaderConfig& c)
{
    auto flag = [](const char* name, bool on) { return std::string("<") + name + ">" + (on ? "1" : "0") + "</" + name + ">\n"; };
    return "<root>\n<PFRPelmo2_CPresserFootLoader ID=\"1\" VERSION=\"0\">\n" + flag("LoadOnOpticRecognized", c.loadOnOpticRecognized) +
           flag("RememberLastSelectedFoot", c.rememberLastSelectedFoot) + flag("SaveFoot", c.saveFoot) +
           "<WrongFamilyCondition>" + c.condition + "</WrongFamilyCondition>\n<Id2Family>\n"
           "<Element v=\"CId2PresserFootFamily\"><Id>5</Id><Family>QEL_PFT_FAMILY_A</Family></Element>\n"
           "<Element v=\"CId2PresserFootFamily\"><Id>6</Id><Family>QEL_PFT_FAMILY_B</Family></Element>\n"
           "<Element v=\"CId2PresserFootFamily\"><Id>7</Id><Family>QEL_PFT_Z</Family></Element>\n"
           "</Id2Family>\n</PFRPelmo2_CPresserFootLoader>\n</root>\n";
}

// Foot id -> optic id rows of the detection.
inline std::string detectionText(const std::vector<std::pair<int, int>>& rows, int timeoutMs = 100)
{
    std::string text = "<root>\n<PFRPelmo2_CPresserFootIdDetection ID=\"1\" VERSION=\"0\">\n<TimeoutMs>" +
                       std::to_string(timeoutMs) + "</TimeoutMs>\n<Sensor2Id>\n";
    for (const auto& [sensor, id] : rows) {
        text += "<Element v=\"CSensor2Id\"><Sensor>" + std::to_string(sensor) + "</Sensor><Id>" + std::to_string(id) +
                "</Id></Element>\n";
    }
    return text + "</Sensor2Id>\n</PFRPelmo2_CPresserFootIdDetection>\n</root>\n";
}

inline std::string catalogueText()
{
    std::vector<std::pair<std::string, std::string>> records = {
        {"ParameterSet", "PAC\\ParameterSet"},
        {"PFRPelmo2_CPresserFootLoader", "PFRPelmo2\\PFRPelmo2_CPresserFootLoader"},
        {"PFRPelmo2_CPresserFootIdDetection", "PFRPelmo2\\PFRPelmo2_CPresserFootIdDetection"}};
    for (const auto& [name, text] : footSets()) records.push_back({name, "PAC\\" + name});
    std::string text = "<root>\n<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\n<CLASS_CATALOG>\n";
    for (const auto& [name, file] : records) {
        text += "<Element v=\"PLA_CClassClass\">\n<ClassName>" + name + "</ClassName>\n<ImportFileName>" + file +
                "</ImportFileName>\n<Flags>1 </Flags>\n</Element>\n";
    }
    text += "</CLASS_CATALOG>\n<nextObjIds>\n";
    for (std::size_t i = 0; i < records.size(); ++i) text += "<e>1 </e>\n";
    return text + "</nextObjIds>\n</PLA_CClassCatalog>\n</root>\n";
}

// The top-level entries of the shipped namespace with these keys, as they stand in the file.
inline std::string shippedEntries(const std::vector<std::string>& keys)
{
    const std::string text = testing_support::readFile(std::string(QEL_SOURCE_DIR) + "/data/ExpressionNamespace1.xml");
    std::string entries;
    for (const std::string& key : keys) {
        const std::size_t begin = text.find("\n<e><Key>" + key + "</Key>");
        if (begin == std::string::npos) continue;
        const std::string close = "\n</Value></e>\n";
        const std::size_t end = text.find(close, begin + 1);
        entries += text.substr(begin + 1, end + close.size() - begin - 1);
    }
    return entries;
}

// The foot recognition of the shipped machine, or (withOutputs false) a signal alone that reads
// the foot code as it is.
inline std::string machineText(bool withOutputs)
{
    using namespace emulator_testing;
    if (withOutputs) {
        return document(shippedEntries({"AttachedPresserFootTypeInput", "doLmsCdSignalSelect", "doLmsLed2Select",
                                        "LmsDigitWeight", "diLmsAbSignal"}));
    }
    return document(floatingInput("AttachedPresserFootTypeInput", "AttachedPresserFootType", "0") +
                    point("diLmsAbSignal", "DigitalInputPoint", "diLmsAbSignal",
                          reference("Value", "AttachedPresserFootTypeInput"), "3"));
}

class RecognitionTest : public param_system_testing::ParamSystemTest {
protected:
    void SetUp() override
    {
        ParamSystemTest::SetUp();
        if (HasFatalFailure()) return;
        PFRPelmo2::traceChannel().setLevel(TCSI::Level::Info);
        pfr = worker("PFR", 11);
        tst.run([this] {
            requests = std::make_unique<Sender>();
            announced = std::make_unique<ChangedProbe>(std::vector<std::int32_t>{50, 160, 248, 350, 355, 368, 369});
        });
    }
    void TearDown() override
    {
        pfr.run([this] { destroyOnPfr(); });
        tst.run([this] {
            requests.reset();
            announced.reset();
        });
        if (pfe) pfe->run([this] { space.reset(); });
        PFRPelmo2::CId2PresserFootFamily::releaseDefaultSet();
        PFRPelmo2::traceChannel().setLevel(TCSI::Level::Warning);
        ParamSystemTest::TearDown();
    }
    // The recognition's objects of the derived fixture, on "PFR".
    virtual void destroyOnPfr() {}

    void addManagers() override
    {
        testing_support::writeFile(root / "ClassCatalog.oba", catalogueText());
        for (const auto& [name, text] : footSets()) testing_support::writeFile(root / (name + "1.xml"), text);
        testing_support::writeFile(root / "PFRPelmo2_CPresserFootLoader1.xml", loaderText(loaderConfig));
        testing_support::writeFile(root / "PFRPelmo2_CPresserFootIdDetection1.xml", detectionText(detectionRows));
        pfe = std::make_unique<messaging_testing::Worker>(worker("PFE", 15));
        bool loaded = false;
        pfe->run([&] {
            space = std::make_unique<PFE::CExpressionNamespace>();
            loaded = space->loadText(machineText(withOutputs), "machine.xml") && space->initialize();
        });
        ASSERT_TRUE(loaded);
    }

    // The foot code the emulated machine's signal gives.
    void attachFoot(double code)
    {
        pfe->run([&] { static_cast<PFE::CInputExpression*>(space->getExpression("AttachedPresserFootTypeInput"))->setValue(code); });
    }
    void settle()
    {
        for (int i = 0; i < 16; ++i) {
            pfr.flush();
            tst.flush();
        }
    }
    void announce(std::int32_t id, PARI::CVariant* value)
    {
        tst.run([&] { requests->CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value))); });
        settle();
    }
    void request(std::int32_t id, PARI::CVariant* value)
    {
        tst.run([&] { requests->CMsgPARChangeParameterSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value))); });
        settle();
    }
    std::string lastValue(std::int32_t id) { return plain(valueOf(PARI::CMsgPARParameterChanged::getLastParameter(id).get())); }
    // The announcements since the last call.
    std::vector<std::string> newlyAnnounced()
    {
        std::vector<std::string> all = announced->seen();
        std::vector<std::string> fresh;
        for (std::size_t i = std::min(m_taken, all.size()); i < all.size(); ++i) {
            const std::size_t equals = all[i].find('=');
            fresh.push_back(all[i].substr(0, equals + 1) + plain(all[i].substr(equals + 1)));
        }
        m_taken = all.size();
        return fresh;
    }
    bool wasTraced(const char* channel, const std::string& part)
    {
        const std::vector<std::string> texts = lines.texts(channel);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }

    struct Sender : PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {};

    // Change before SetUp.
    LoaderConfig loaderConfig;
    std::vector<std::pair<int, int>> detectionRows = {{17, 5}, {255, 6}, {255, 7}, {2, 6}, {256, 60}, {257, 70}};
    bool withOutputs = true;

    messaging_testing::Worker pfr{};
    std::unique_ptr<messaging_testing::Worker> pfe;
    std::unique_ptr<PFE::CExpressionNamespace> space;
    std::unique_ptr<Sender> requests;
    std::unique_ptr<ChangedProbe> announced;

private:
    std::size_t m_taken = 0;
};

}  // namespace recognition_testing
