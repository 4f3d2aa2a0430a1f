// A lettering file's box on the window thread: asked for from a handler there, the box runs in
// a handler of its own while the thread goes on serving its queue, so what the engine hands the
// combination meanwhile is taken at once; the load ends when the box is confirmed.
#include "ui/UICUtil/MessageBoxTesting.h"

#include <atomic>

#include "messaging/MSGI/CTimerCBMgr.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/PCC/CCatalogNode.h"
#include "support/InMemoryDesignEngine.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"

namespace {

using testing_support::eventually;
using UICEby::CUICEbyCombinedDesign;

struct EmptyReader : FSAI::IReader {
    std::int32_t getPosition() override { return 0; }
    bool isGood() const override { return true; }
    std::int32_t read(void*, std::int32_t) override { return 0; }
    bool seek(std::int32_t, std::int32_t) override { return true; }
};

class LetteringBoxTest : public ui_testing::WindowThreadTest {
protected:
    void SetUp() override
    {
        WindowThreadTest::SetUp();
        // A change of the designs restarts the combination's redraw timer.
        MSGI::CTimerCBMgr::initialize();
        log = startFake(hostStarted);
        factory = new msgbox_testing::TestFactory;
        UICUtil::IUIWinMsgBox::IFactory::setInstance(factory);
        engine = new testing_support::InMemoryDesignEngine;
        UEPI::IUepMGR::setInstance(engine);
        onWindowThread([&] {
            combined = new CUICEbyCombinedDesign;
            combined->create();
            combined->connect();
        });
    }
    void TearDown() override
    {
        onWindowThread([&] {
            for (UICUtil::IUIWinMsgBox* box : factory->open) box->endModal(1);
        });
        EXPECT_TRUE(eventually([&] { return factory->openCount() == 0; }));
        onWindowThread([&] { combined->terminate(); });
        WindowThreadTest::TearDown();
        UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
        UEPI::IUepMGR::deleteInstance();
    }
    static MMU::CRcPtr<PCC::CCatalogNode> lettering()
    {
        MMU::CRcPtr<PCC::CCatalogNode> entry(new PCC::CCatalogEntry("Font"));
        entry->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(CUICEbyCombinedDesign::kFontFileProperty, new PARI::CVariant(1))));
        return entry;
    }

    ui_testing::StepDone hostStarted;
    std::shared_ptr<ui_testing::FakeAdapter::Log> log;
    msgbox_testing::TestFactory* factory = nullptr;
    testing_support::InMemoryDesignEngine* engine = nullptr;
    CUICEbyCombinedDesign* combined = nullptr;
    MMU::CRcPtr<FSAI::IReader> reader{new EmptyReader};
};

}  // namespace

TEST_F(LetteringBoxTest, WhatTheEngineHandsOverWhileTheBoxIsOpenIsTakenAndTheLoadEndsWithTheBox)
{
    engine->designs.prepareLoad(0, 0, 100, 100);
    std::atomic<bool> finished{false};
    UEPI::IDesign* loaded = nullptr;
    onWindowThread([&] {
        EXPECT_EQ(combined->loadDesign(false, reader, lettering(), 0, [&](UEPI::IDesign* design) {
            loaded = design;
            finished = true;
        }), nullptr);
    });
    ASSERT_TRUE(eventually([&] { return factory->openCount() == 1; }));
    // A design made by the engine arrives on the window thread while the box is open.
    onWindowThread([&] {
        auto* stitches = new UEPI::CSimpleStitchIterator;
        UEPI::CIteratorAccess<UEPI::IStitchIterator*> held;
        held.reset(stitches);
        stitches->addStitch(500, 500, 0);
        stitches->addStitch(600, 600, 0);
        EXPECT_NE(combined->addDesign(held), nullptr);
        EXPECT_EQ(combined->getDesignCount(), 1);
    });
    EXPECT_EQ(factory->openCount(), 1u);
    EXPECT_FALSE(finished.load());
    onWindowThread([&] {
        UICUtil::IUIWinMsgBox* box = factory->open.back();
        EXPECT_EQ(box->getKind(), 5);
        box->getModelInput()->clear();
        box->getModelInput()->addText("Lea");
        box->endModal(0);
    });
    ASSERT_TRUE(eventually([&] { return finished.load(); }));
    onWindowThread([&] {
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(combined->getDesignCount(), 2);
        // Both designs have their entries, and the new one is selected.
        EXPECT_EQ(combined->getEntries().size(), 3u);
        EXPECT_EQ(combined->getSelectedDesignIndex(), 1);
        auto* design = static_cast<testing_support::MemoryDesign*>(loaded);
        ASSERT_NE(design->settings, nullptr);
        EXPECT_EQ(design->settings->texts, (std::vector<std::string>{"Lea"}));
    });
}
