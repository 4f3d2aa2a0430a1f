// The fixture of the service test pages' tests: the service window's fixture with the service
// test loop live (the test state models and the confirmation models follow the machine's
// answers), a recorder of the test commands on the bus, of the technician's confirmations and
// of the parameter change requests of the parameters the test names.
//
// Every new card changes the service window's tree dump (golden/service-tree.txt): run the
// window's tests once with QEL_UPDATE_GOLDEN=1 and look at the change.
#pragma once

#include "ui/UICZorva/ServiceWindowTesting.h"

#include "messaging/MSBI/ServiceTestMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICSrc/CUICSrcModelState.h"
#include "ui/UICSrc/CUICSrcPTFactories.h"
#include "ui/UICSrc/ServiceTesting.h"

namespace service_testing {

class ServiceTestPageTest : public ServiceWindowTest {
protected:
    using Commands = std::vector<std::int32_t>;

    // The parameters whose change requests the test reads (changes()).
    explicit ServiceTestPageTest(std::initializer_list<std::int32_t> watched = {}) : m_watched(watched) {}

    void SetUp() override
    {
        ServiceWindowTest::SetUp();
        if (HasFatalFailure()) return;
        tst.run([&] {
            changeProbe = new uici_testing::ChangeProbe({});
            for (std::int32_t id : m_watched) changeProbe->subscribe(id, true);
        });
        probe = &makeOn<TestMessageProbe>(tst);
        testCommands.setAccepting(MSBI::kMsgSrcCommand, true);
        ASSERT_TRUE(testCommands.subscribe(5));
        // The models of the test loop listen to the machine's answers once initialised.
        UICI::IUIReactive* loop[] = {dynamic_cast<UICSrc::CUICSrcModelState*>(window->getModelState()),
                                     dynamic_cast<UICSrc::CUICSrcModelState*>(window->getModelStartStop()),
                                     dynamic_cast<UICSrc::CUICSrcModelState*>(window->getModelStartStep()),
                                     app->getPTUserConfirmationFactory()};
        for (UICI::IUIReactive* reactive : loop) {
            ASSERT_NE(reactive, nullptr);
            ui_testing::StepDone step;
            reactive->initialize(uici_testing::stepToken(step));
            ui.flush();
            ASSERT_TRUE(step.done);
        }
    }
    void TearDown() override
    {
        testCommands.unsubscribe();
        tst.run([&] { delete changeProbe; });
        ServiceWindowTest::TearDown();
    }

    // The test commands sent so far, once the UI worker and the bus have handled everything.
    Commands commands()
    {
        settle();
        if (!busRunner) busRunner = &make<thread_manager_testing::OnThread>(bus->getThread());
        // A typed start reaches the bus thread first and the bridge posts it on the bus from
        // there: it is handled one turn of the bus thread later.
        EXPECT_TRUE(busRunner->run([] {}));
        EXPECT_TRUE(busRunner->run([] {}));
        return testCommands.take();
    }
    // The machine's answer to the test (0 idle, 1 and 2 running, 3 done, 4 failed).
    void respond(std::int32_t code)
    {
        bus->getMsgBus()->send(new MSBI::CMsgSrcResponse(code));
        if (!busRunner) busRunner = &make<thread_manager_testing::OnThread>(bus->getThread());
        EXPECT_TRUE(busRunner->run([] {}));
        settle();
    }
    // The technician's confirmations (0 OK, 1 cancel) sent so far.
    std::vector<std::int32_t> confirmations()
    {
        settle();
        tst.flush();
        return probe->takeConfirmations();
    }
    // The system tells the parameter's value, as the parameter manager does.
    void announce(std::int32_t id, CVariant* value, CVariant* min = nullptr, CVariant* max = nullptr)
    {
        MMU::CRcPtr<CParameter> parameter(new CParameter(id, value, min, max));
        tst.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        settle();
    }
    void announce(std::int32_t id, std::int32_t value) { announce(id, new CVariant(value)); }
    // The values requested so far for a watched parameter.
    std::vector<double> changes(std::int32_t id)
    {
        settle();
        tst.flush();
        std::vector<double> values;
        for (const auto& request : changeProbe->requests()) {
            if (request->getId() == id) values.push_back(request->getValue(CParameter::Temp, true)->getFloat());
        }
        return values;
    }
    // Whether the widget is in the shown tree (a widget on a card not shown is not).
    bool onScreen(const char* id)
    {
        bool shown = false;
        ui.run([&] {
            UIF::CUIFWidget* widget = find(id);
            shown = widget && widget->StatusIs(PSF_VISIBLE);
        });
        return shown;
    }

    TestCommands testCommands;
    TestMessageProbe* probe = nullptr;
    uici_testing::ChangeProbe* changeProbe = nullptr;

private:
    std::vector<std::int32_t> m_watched;
};

}  // namespace service_testing
