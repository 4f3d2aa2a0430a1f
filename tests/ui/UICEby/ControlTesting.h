// Helpers of the embroidery control's tests: the control on the display thread "UIT" with the
// combined design on the in-memory engine, the hoop model, the module fake, an EEPROM in
// memory and the module's stitching reports.
#pragma once

#include "SnapshotTesting.h"

#include <map>
#include <mutex>

#include "persistence/SDDI/IEepromDevice.h"
#include "support/ThreadTesting.h"
#include "ui/UICEby/CUICEbyControl.h"
#include "ui/UICEby/CUICEbyEndlessEby.h"

namespace control_testing {

// Header fields only; every write is noted as "index=value".
class MemoryEeprom : public SDDI::IEepromDevice {
public:
    bool read(std::int32_t index, std::int32_t& value) override
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_fields.find(index);
        if (found == m_fields.end()) return false;
        value = found->second;
        return true;
    }
    bool write(std::int32_t index, std::int32_t value) override
    {
        std::lock_guard lock(m_mutex);
        m_fields[index] = value;
        writes.push_back(std::to_string(index) + "=" + std::to_string(value));
        return true;
    }
    void preset(std::int32_t index, std::int32_t value)
    {
        std::lock_guard lock(m_mutex);
        m_fields[index] = value;
    }
    bool readParamData(std::string&) override { return false; }
    bool writeParamData(const std::string&) override { return false; }
    bool readStitchCounter(SDDI::CStitchCounterData&) override { return false; }
    bool writeStitchCounter(const SDDI::CStitchCounterData&, bool) override { return false; }
    bool format(bool) override { return false; }
    bool readImage(std::string&) override { return false; }
    bool writeImage(const std::string&) override { return false; }
    bool readFixedData(std::int32_t, std::int32_t&) override { return false; }
    bool writeFixedData(std::int32_t, std::int32_t) override { return false; }

    std::vector<std::string> writes;

private:
    std::mutex m_mutex;
    std::map<std::int32_t, std::int32_t> m_fields;
};

class ControlTest : public combined_testing::CombinedDesignFilesTest {
protected:
    using Control = UICEby::CUICEbyControl;

    void SetUp() override
    {
        CombinedDesignFilesTest::SetUp();
        eeprom = new MemoryEeprom;
        SDDI::IEepromDevice::setInstance(eeprom);
        attachHoop(0);
    }
    void TearDown() override
    {
        end();
        SDDI::IEepromDevice::deleteInstance();
        CombinedDesignFilesTest::TearDown();
    }

    // Made, initialised and started; the resume slot as given (nothing: none there).
    Control& startControl()
    {
        on([&] {
            if (endless == nullptr) {
                endless = new UICEby::CUICEbyEndlessEby(combined, hoop);
                endless->create();
            }
            control = new Control(combined, hoop, endless, ui.thread);
            control->create();
            EXPECT_TRUE(control->startOnThread(nullptr));
            control->initialize(UICI::CUIConfirmationTokenPtr());
            control->start();
        });
        settle();
        return *control;
    }
    // Gives the control up and lets the framework delete it.
    void end()
    {
        if (control == nullptr) return;
        on([&] { control->terminateThing(); });
        settle();
        control = nullptr;
        // Its chart has ended: nothing calls the endless embroidery any more.
        on([&] { delete endless; });
        endless = nullptr;
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            moduleThread.flush();
            ui.flush();
        }
    }
    std::string leaf()
    {
        std::string name;
        settle();
        on([&] { name = control->getActiveLeafName(); });
        return name;
    }
    std::int32_t mode()
    {
        std::int32_t value = 0;
        on([&] { value = control->getMode(); });
        return value;
    }
    void call(std::function<void(Control&)> action)
    {
        on([&] { action(*control); });
        settle();
    }
    // A design of n stitches in a row from (0, 0), 1 unit apart, in the hoop.
    void designOfStitches(std::int32_t n)
    {
        on([&] {
            testing_support::MemoryDesign& design = engine->designs.add();
            testing_support::MemoryStopLayer& layer = design.addLayer();
            for (std::int32_t i = 0; i < n; ++i) layer.add(static_cast<float>(i % 300), 0.0F);
        });
    }
    // The catalogue's report of an entry the user chose, on the display thread.
    void chosen(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry)
    {
        on([&] { static_cast<UICUtil::CUIStorageDeviceCatalog::ICatalogCB*>(control)->visitEntry(entry); });
        settle();
    }
    // From the module thread, as the module would.
    void started()
    {
        moduleThread.run([] { EBYI::CMsgEBYStitchingStarted::CMsgEBYStitchingStartedSender().send(); });
        settle();
    }
    void stopped(std::int32_t reason)
    {
        moduleThread.run([reason] { EBYI::CMsgEBYStitchingStopped::CMsgEBYStitchingStoppedSender().send(reason); });
        settle();
    }
    void status(std::uint32_t stitch, std::int32_t layerTime = 0, std::int32_t totalTime = 0)
    {
        moduleThread.run([=] {
            EBYI::CMsgEBYStitchingStatus::CMsgEBYStitchingStatusSender().send(stitch, std::uint32_t{0}, layerTime, totalTime);
        });
        settle();
    }
    // Detection answered with hoop 13, the walk taken to stitchStopped.
    void walkToStitchStopped()
    {
        module->answerDetectionWith(testing_support::FakeEmbroideryModule::Status{13, 1, 0, 0, true, true});
        call([](Control& c) { c.stitchOut(); });
        // The hoop's answer can take more turns than one settle gives; the caller checks the leaf.
        testing_support::eventually([&] { return leaf() == "stitchStopped"; });
    }

    MemoryEeprom* eeprom = nullptr;
    Control* control = nullptr;
    UICEby::CUICEbyEndlessEby* endless = nullptr;
};

}  // namespace control_testing
