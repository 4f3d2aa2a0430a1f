// libFuzzer target of the dealer data file "PC_CARD\dealerdata.txt": any bytes, read by the
// service window's action on a window thread, give at most four change requests, to the ids
// 284 to 287 in that order, each a text of at most 255 bytes without control bytes; and the
// same texts as the action's own line reading gives.
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ServiceFuzz.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICSrc/CUIActionFillDealerDataFromFile.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

using UICSrc::CUIActionFillDealerDataFromFile;

namespace {

// Takes the change requests of the four dealer parameters.
class Requests : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    Requests()
    {
        for (std::int32_t i = 0; i < CUIActionFillDealerDataFromFile::kLineCount; ++i) {
            subscribe(CUIActionFillDealerDataFromFile::kFirstParameter + i, true);
        }
    }
    void receive(const PARI::CMsgPARChangeParameter& message) override
    {
        const PARI::CVariant* value = message.getParameter()->getValue(PARI::CParameter::Temp, true);
        fuzzing::check(value != nullptr && value->isString());
        std::lock_guard lock(mutex);
        taken.emplace_back(message.getParameterId(), value->getString());
    }
    std::mutex mutex;
    std::vector<std::pair<std::int32_t, std::string>> taken;
};

// The notice of a missing file is answered at once.
class Boxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t, const char*, PARI::CParameter*, UICUtil::IUIWinMsgBox**) override
    {
        return UICUtil::IUIWinMsgBox::kConfirmed;
    }
};

struct Fixture {
    Fixture()
    {
        fuzzing::dataRoot();
        UICUtil::IUIWinMsgBox::IFactory::setInstance(new Boxes);
        window.run([] {});
        machine.run([&] { requests = new Requests; });
    }
    fuzzing::OnThread window{fuzzing::startedThread("UI")};
    fuzzing::OnThread machine{fuzzing::startedThread("MAC")};
    Requests* requests = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzzing::writeFile("PC_CARD/dealerdata.txt", bytes);
    fixture->window.run([] {
        MMU::CRcPtr<CUIActionFillDealerDataFromFile> action(new CUIActionFillDealerDataFromFile("PC_CARD\\dealerdata.txt"));
        action->execute(0.0f);
    });
    fixture->machine.settle();

    std::vector<std::pair<std::int32_t, std::string>> taken;
    {
        std::lock_guard lock(fixture->requests->mutex);
        taken.swap(fixture->requests->taken);
    }
    const std::vector<std::string> lines = CUIActionFillDealerDataFromFile::splitLines(bytes);
    fuzzing::check(taken.size() == lines.size() && lines.size() <= std::size_t(CUIActionFillDealerDataFromFile::kLineCount));
    for (std::size_t i = 0; i < taken.size(); ++i) {
        fuzzing::check(taken[i].first == CUIActionFillDealerDataFromFile::kFirstParameter + std::int32_t(i));
        fuzzing::check(taken[i].second == lines[i]);
        const std::string& text = taken[i].second;
        fuzzing::check(!text.empty() && text.size() <= CUIActionFillDealerDataFromFile::kMaxLineBytes);
        for (char c : text) fuzzing::check(static_cast<unsigned char>(c) >= 32 && c != 127);
    }
    return 0;
}
