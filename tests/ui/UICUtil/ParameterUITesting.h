// Helpers of the parameter model, action and settings tests: the bus on the stepped tick with
// a worker "UIT" for the UI objects, announcements made there, a log of the settings requests
// (change, clear, reset, save) in the order they arrive on a thread of their own, a box factory
// that answers as told and writes the entry into the edited parameter, and a model observer.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "messaging/BusTesting.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "ui/UICI/CUIConfirmationToken.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UIF/CUIFModel.h"

namespace param_ui_testing {

using messaging_testing::Worker;
using PARI::CParameter;
using PARI::CVariant;

// The effective value in its text form ("5 ", "2.50000000e+00 ", "\"text\"").
inline std::string textOf(const MMU::CRcPtrConst<CParameter>& parameter)
{
    std::string text;
    if (parameter.isNull()) return "none";
    return CVariant::toString(parameter->getValue(CParameter::Temp, true), text);
}

// Every settings request as a line: "change ID=VALUE", "clear LAYER", "reset SCOPE", "save".
class RequestLog : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                   public PARI::CMsgPARClearParameterLayer::CMsgPARClearParameterLayerReceiver,
                   public PARI::CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactoryReceiver,
                   public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver {
public:
    explicit RequestLog(std::vector<std::int32_t> ids)
    {
        for (std::int32_t id : ids) PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(id, true);
    }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        add("change " + std::to_string(m.getParameter()->getId()) + "=" + textOf(m.getParameter()));
    }
    void receive(const PARI::CMsgPARClearParameterLayer& m) override { add("clear " + std::to_string(m.getLayer())); }
    void receive(const PARI::CMsgPARResetParameterToFactory& m) override { add("reset " + std::to_string(m.getAppScope())); }
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { add("save"); }

    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }

private:
    void add(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Answers every box with the set answer; confirming, it writes the entry as TEMP first.
class AnsweringBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t kind, const char*, CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        kinds.push_back(kind);
        if (!confirm) return UICUtil::IUIWinMsgBox::kNotConfirmed;
        if (parameter != nullptr && entry) parameter->setTemp(entry());
        return UICUtil::IUIWinMsgBox::kConfirmed;
    }
    bool confirm = false;
    std::function<CVariant*()> entry;
    std::vector<std::int32_t> kinds;
};

struct Observer : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

// A token that nobody waits for.
inline UICI::CUIConfirmationTokenPtr freeToken()
{
    return UICI::CUIConfirmationTokenPtr(new UICI::CUIConfirmationToken(static_cast<UICI::IUIConfirmationCB*>(nullptr)));
}

class ParamUITest : public bus_testing::BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        ui = worker("UIT");
        par = worker("PAR");
    }
    void TearDown() override
    {
        par.run([&] { log.reset(); });
        UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
        BusTest::TearDown();
        PARI::CMsgPARParameterChanged::resetLastParameters();
    }
    // The log of requests, listening to the change requests of the ids.
    RequestLog& requests(std::vector<std::int32_t> ids = {})
    {
        par.run([&] { log = std::make_unique<RequestLog>(ids); });
        return *log;
    }
    // Waits until the requests sent so far are in the log.
    std::vector<std::string> taken()
    {
        par.flush();
        return log->take();
    }
    // Announces the parameter from the UI worker and waits until the worker has taken it.
    void announce(std::int32_t id, CVariant* defaultValue, CVariant* min = nullptr, CVariant* max = nullptr)
    {
        MMU::CRcPtr<CParameter> parameter(new CParameter(id, defaultValue, min, max));
        ui.run([&] {
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
            sender.send(parameter);
        });
        ui.flush();
    }
    AnsweringBoxes* boxes()
    {
        auto* factory = new AnsweringBoxes;
        UICUtil::IUIWinMsgBox::IFactory::setInstance(factory);
        return factory;
    }

    Worker ui{};
    Worker par{};
    std::unique_ptr<RequestLog> log;
};

}  // namespace param_ui_testing
