// What a key of the PC's keyboard does in a message box, by the page the box shows: Return
// stands for the confirm button and Escape for the cancel button (the close button on a page
// without one), each with that button's result, and only where the page has that button; on
// the entry pages (text 5, number 6) typed characters and Backspace go to the entry, as the
// page's own keys would: the text page takes every printable character of the kit's set (one
// of 128 to 159 as its character reference, as the euro key enters it), the number page digits.
#pragma once

#include <cstdint>
#include <string>

namespace UICUtil {

struct CMsgBoxKey {
    enum EKind { kNone, kEnd, kType, kBackSpace };
    EKind kind = kNone;
    // kEnd: the box's result.
    std::int32_t result = 0;
    // kType: the text appended.
    std::string text;
};

CMsgBoxKey msgBoxKeyOf(std::int32_t page, std::int32_t key);

}  // namespace UICUtil
