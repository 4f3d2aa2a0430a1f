#include "ui/UICUtil/MsgBoxKeys.h"

#include "platform/peg/PegCharacters.h"

namespace UICUtil {

namespace {

constexpr std::int32_t kBoxBackSpaceKey = 8;
constexpr std::int32_t kBoxReturnKey = 13;
constexpr std::int32_t kBoxEscapeKey = 27;
constexpr std::int32_t kNoButton = -1;

// The results of a page's buttons that the keys stand for; kNoButton where the page has none.
struct CBoxPageButtons {
    std::int32_t confirm;
    std::int32_t cancel;
};

CBoxPageButtons boxButtonsOf(std::int32_t page)
{
    switch (page) {
    case 0: return {0, 0};  // confirm; close (x) answers 0 too
    case 1: return {kNoButton, 1};
    case 2:
    case 5:
    case 6:
    case 7:
    case 11: return {0, 1};
    case 10: return {kNoButton, 1};  // close (x) only
    default: return {kNoButton, kNoButton};  // the veil, the notice, no page
    }
}

CMsgBoxKey boxEndingWith(std::int32_t result)
{
    if (result == kNoButton) return {};
    return {CMsgBoxKey::kEnd, result, {}};
}

std::string boxTypedText(std::int32_t page, std::int32_t key)
{
    if (page == 6) return key >= '0' && key <= '9' ? std::string(1, char(key)) : std::string();
    const std::uint32_t unicode = PegUnicodeOf(key);
    if (unicode == 0) return {};
    if (key >= 128 && key < 160) return "&#" + std::to_string(unicode) + ";";
    return std::string(1, char(key));
}

}  // namespace

CMsgBoxKey msgBoxKeyOf(std::int32_t page, std::int32_t key)
{
    const CBoxPageButtons buttons = boxButtonsOf(page);
    if (key == kBoxReturnKey) return boxEndingWith(buttons.confirm);
    if (key == kBoxEscapeKey) return boxEndingWith(buttons.cancel);
    if (page != 5 && page != 6) return {};
    if (key == kBoxBackSpaceKey) return {CMsgBoxKey::kBackSpace, 0, {}};
    std::string text = boxTypedText(page, key);
    if (text.empty()) return {};
    return {CMsgBoxKey::kType, 0, std::move(text)};
}

}  // namespace UICUtil
