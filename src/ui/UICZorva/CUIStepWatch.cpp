#include "ui/UICZorva/CUIStepWatch.h"

#include <algorithm>

#include "system/SYMI/IManagerCB.h"
#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva {

// One step under watch: the callback of the watch's token, holding the system token until the
// step ends. The steps live in a list of the process (a token may outlive the watch).
class CUIStepWatch::CWatchedStep : public SYMI::IManagerCB {
public:
    CWatchedStep(std::string name, SYMI::CConfirmationTokenPtr token) : m_name(std::move(name)), m_token(std::move(token)) {}
    void stepDone() override
    {
        SYMI::CConfirmationTokenPtr token = takeToken();
        token = nullptr;
        if (m_reported) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "UIC: the ", m_name.c_str(),
                      " step is confirmed after more than ", std::int32_t(kLimitMs), " ms");
        }
        markDone();
    }
    void fatalError() override
    {
        SYMI::CConfirmationTokenPtr token = takeToken();
        if (!token.isNull()) token->fail();
        markDone();
    }
    bool isDone()
    {
        std::lock_guard lock(m_mutex);
        return m_done;
    }
    // Reports the step once when it has been open for longer than the limit (counted in checks).
    void check()
    {
        if (m_reported || isDone() || ++m_checks * kCheckMs <= kLimitMs) return;
        m_reported = true;
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "UIC: the ", m_name.c_str(),
                  " step is still not confirmed after ", std::int32_t(kLimitMs), " ms");
    }

private:
    SYMI::CConfirmationTokenPtr takeToken()
    {
        std::lock_guard lock(m_mutex);
        SYMI::CConfirmationTokenPtr token = m_token;
        m_token = nullptr;
        return token;
    }
    // Last: the watch may let a done step go at once.
    void markDone()
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    std::string m_name;
    std::uint32_t m_checks = 0;
    std::mutex m_mutex;
    bool m_done = false;
    std::atomic<bool> m_reported{false};
    SYMI::CConfirmationTokenPtr m_token;
};

namespace {

struct CWatchedSteps {
    std::mutex mutex;
    std::vector<std::shared_ptr<SYMI::IManagerCB>> steps;
};

CWatchedSteps& watchedSteps()
{
    static CWatchedSteps* steps = new CWatchedSteps;
    return *steps;
}

}  // namespace

CUIStepWatch::CUIStepWatch()
{
    startPeriodic(kCheckMs);
}

CUIStepWatch::~CUIStepWatch()
{
    stop();
}

SYMI::CConfirmationTokenPtr CUIStepWatch::watch(const char* step, SYMI::CConfirmationTokenPtr token)
{
    auto watched = std::make_shared<CWatchedStep>(step, std::move(token));
    SYMI::CConfirmationTokenPtr own(new SYMI::CConfirmationToken(watched.get()));
    CWatchedSteps& all = watchedSteps();
    std::lock_guard lock(all.mutex);
    all.steps.push_back(std::move(watched));
    return own;
}

std::size_t CUIStepWatch::openSteps()
{
    CWatchedSteps& all = watchedSteps();
    std::lock_guard lock(all.mutex);
    return static_cast<std::size_t>(std::count_if(all.steps.begin(), all.steps.end(), [](const auto& step) {
        return !static_cast<CWatchedStep*>(step.get())->isDone();
    }));
}

void CUIStepWatch::receive(const MSGI::CMsgTimer&)
{
    CWatchedSteps& all = watchedSteps();
    std::lock_guard lock(all.mutex);
    for (const auto& step : all.steps) static_cast<CWatchedStep*>(step.get())->check();
    std::erase_if(all.steps, [](const auto& step) { return static_cast<CWatchedStep*>(step.get())->isDone(); });
}

}  // namespace UICZorva
