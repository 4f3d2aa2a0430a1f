// Helpers of the combined design's tests: the display thread "UIT" with the combination
// connected to the in-memory design engine, a hoop model on hand, a recording observer, boxes
// that answer as told, and announcements of the parameters the combination reads.
#pragma once

#include "HoopTesting.h"

#include <string>
#include <utility>
#include <vector>

#include "framework/TCSI/ITraceController.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/PCC/CCatalogNode.h"
#include "support/InMemoryDesignEngine.h"
#include "support/ShippedHoopData.h"
#include "support/TraceLineCollector.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace combined_testing {

using testing_support::MemoryDesign;
using UICEby::CUICEbyCombinedDesign;

// Notes every call as a text: "changed g r", "layer a b", "nearest a b n".
struct RecordingDesignCB : UICEby::IUIEbyDesignCB {
    explicit RecordingDesignCB(std::vector<std::string>* shared = nullptr, std::string name = "") : m_shared(shared), m_name(std::move(name)) {}
    void designChanged(bool geometry, std::int32_t reason) override { note("changed " + std::to_string(geometry) + " " + std::to_string(reason)); }
    void nearestStitchSelected(std::int32_t before, std::int32_t after, std::int32_t passed) override
    {
        note("nearest " + std::to_string(before) + " " + std::to_string(after) + " " + std::to_string(passed));
    }
    void stopLayerSelected(std::int32_t before, std::int32_t after) override
    {
        note("layer " + std::to_string(before) + " " + std::to_string(after));
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> all;
        all.swap(calls);
        return all;
    }
    std::vector<std::string> calls;

private:
    void note(const std::string& text)
    {
        calls.push_back(text);
        if (m_shared != nullptr) m_shared->push_back(m_name + text);
    }
    std::vector<std::string>* m_shared;
    std::string m_name;
};

// A reader that reads nothing: the engine double takes its designs from what was prepared.
struct NoBytes : FSAI::IReader {
    std::int32_t getPosition() override { return 0; }
    bool isGood() const override { return true; }
    std::int32_t read(void*, std::int32_t) override { return 0; }
    bool seek(std::int32_t, std::int32_t) override { return true; }
};

// Answers every box with the code given; a confirmed entry box gets the text.
class ScriptedBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t kind, const char*, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        kinds.push_back(kind);
        if (answer == 0 && parameter != nullptr) parameter->setTemp(new PARI::CVariant(text));
        return answer;
    }
    std::int32_t answer = 0;
    std::string text;
    std::vector<std::int32_t> kinds;
};

class CombinedDesignTest : public hoop_testing::HoopModelTest {
protected:
    void SetUp() override
    {
        HoopModelTest::SetUp();
        TCSI::setTraceController(&lines);
        PARI::CMsgPARParameterChanged::resetLastParameters();
        engine = new testing_support::InMemoryDesignEngine;
        UEPI::IUepMGR::setInstance(engine);
        on([&] {
            combined = new CUICEbyCombinedDesign;
            combined->create();
            connected = combined->connect();
            combined->addDesignCB(&observer);
        });
    }
    void TearDown() override
    {
        on([&] {
            if (combined != nullptr) {
                combined->removeDesignCB(&observer);
                combined->terminate();
            }
            // The test's own reference on the hoop model is its last one.
            if (hoop != nullptr) hoop->release();
        });
        combined = nullptr;
        hoop = nullptr;
        UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
        UEPI::IUepMGR::deleteInstance();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        HoopModelTest::TearDown();
        TCSI::setTraceController(nullptr);
    }

    // A hoop model attached to the combination; with a hoop type, that hoop attached (13: hoop
    // 0, 720 x 500, centre (360, 250); 5: hoop 1, 1000 x 1300).
    UICEby::CUICEbyModelHoop& attachHoop(std::int32_t hoopType = 13)
    {
        makeHoop();
        on([&] {
            hoop->addRef();
            combined->setHoop(hoop);
            if (hoopType > 0) hoop->receiveHoopStatus(hoop_testing::status(hoopType, 1));
        });
        return *hoop;
    }
    // Announces a long value of a parameter.
    void announce(std::int32_t id, std::int32_t value)
    {
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, new PARI::CVariant(value)));
        on([&] {
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
            sender.send(parameter);
        });
        ui.flush();
    }
    // A design added from stitches at the corners of (left, low) to (right, high); its entry is
    // made, nothing is told.
    MemoryDesign& addDesign(float left, float low, float right, float high)
    {
        UEPI::IDesign* design = nullptr;
        on([&] {
            auto* corners = new UEPI::CSimpleStitchIterator;
            UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
            stitches.reset(corners);
            corners->addStitch(left, low, 0);
            corners->addStitch(right, low, 0);
            corners->addStitch(right, high, 0);
            corners->addStitch(left, high, 0);
            design = combined->addDesign(stitches);
        });
        return *static_cast<MemoryDesign*>(design);
    }
    // A design loaded from a file (one square stop layer); without a hoop it stays where it is.
    MemoryDesign& loadSquare(float left, float low, float right, float high, bool clearFirst = false,
                             const MMU::CRcPtr<PCC::CCatalogNode>& node = {})
    {
        engine->designs.prepareLoad(left, low, right, high);
        UEPI::IDesign* design = nullptr;
        on([&] { design = combined->loadDesign(clearFirst, reader, node, 0); });
        EXPECT_NE(design, nullptr);
        return *static_cast<MemoryDesign*>(design);
    }
    std::vector<std::string> notifications()
    {
        std::vector<std::string> all;
        on([&] { all = observer.take(); });
        return all;
    }
    ScriptedBoxes& boxes()
    {
        auto* factory = new ScriptedBoxes;
        UICUtil::IUIWinMsgBox::IFactory::setInstance(factory);
        boxes_ = factory;
        return *factory;
    }

    MMU::CRcPtr<FSAI::IReader> reader{new NoBytes};
    testing_support::TraceLineCollector lines;
    testing_support::ShippedHoopData noData{false};
    testing_support::InMemoryDesignEngine* engine = nullptr;
    CUICEbyCombinedDesign* combined = nullptr;
    bool connected = false;
    RecordingDesignCB observer;
    ScriptedBoxes* boxes_ = nullptr;
};

}  // namespace combined_testing
