// Text placement of widgets: one line at the placed position, or word-wrapped lines, in
// smaller fonts of the font table while the block does not fit.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/peg/PegThing.h"
#include "ui/UIF/CUIFTextWrap.h"
#include "ui/UIF/CUIFWidget.h"
#include "ui/UIF/IUIFFontProvider.h"
#include "ui/UIF/IUIFNumericValueProvider.h"
#include "ui/UIF/IUIFTextProvider.h"

namespace UIF {

namespace {

// Measures only the first count characters, so pieces of a longer string need no copy or
// terminator.
std::int32_t widthOf(const char* text, std::size_t count, const PegFont* font)
{
    return PegThing::TextWidth(text, font, static_cast<int>(count));
}

bool isBreakBefore(char c)
{
    return c == '-' || c == '/' || c == '\\';
}

// The number rounded half away from zero, held to the 32-bit range.
std::int32_t rounded(float value)
{
    double v = value;
    // For example, 2.5 becomes 3.0 and -2.5 becomes -3.0, while 2.4 becomes 2.9 and is cut to 2.
    if (v != std::trunc(v)) v = v > 0 ? v + 0.5 : v - 0.5;
    v = std::trunc(v);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here
    // and never reaches the cast.
    if (!(v >= std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

}  // namespace

// On entry width is the limit; on return it is the widest line. Text that fits on one line and has
// no newline returns false and adds nothing to lines, so the caller must supply that line itself.
// Otherwise lines are appended, and height covers only those added here.
bool wrapText(const char* text, const PegFont* font, std::int32_t& width, std::int32_t& height, std::vector<std::string>& lines)
{
    const std::int32_t limit = width;
    const std::int32_t lineHeight = PegThing::TextHeight(text, font);
    const std::size_t length = std::strlen(text);
    const std::int32_t whole = widthOf(text, length, font);
    if (whole <= limit && !std::strchr(text, '\n')) {
        width = whole;
        height = lineHeight;
        return false;
    }
    std::int32_t widest = 0;
    const std::size_t before = lines.size();
    const auto addLine = [&](const char* start, std::size_t count) {
        lines.emplace_back(start, count);
        widest = std::max(widest, widthOf(start, count, font));
    };
    std::size_t pos = 0;
    while (pos < length) {
        const char* rest = text + pos;
        const std::size_t restLength = length - pos;
        // A newline ends the line if the part before it fits. "a\n\nb" gives "a", an empty line
        // and "b"; a newline at the very end adds no empty line.
        if (const char* newline = std::strchr(rest, '\n')) {
            const std::size_t k = std::size_t(newline - rest);
            if (widthOf(rest, k, font) <= limit) {
                addLine(rest, k);
                pos += k + 1;
                continue;
            }
        }
        // At position 0 the text is already known not to fit, so measuring the remainder only pays
        // off after the first line.
        if (pos != 0 && widthOf(rest, restLength, font) <= limit) {
            addLine(rest, restLength);
            break;
        }
        // Binary search for the longest prefix that fits: lo characters fit, hi don't. With 10
        // characters of which 6 fit, mid runs 5, 7, 6, 6 and the search stops with lo at 6.
        std::size_t lo = 0;
        std::size_t hi = restLength;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (widthOf(rest, mid, font) > limit) {
                if (hi == mid) break;
                hi = mid;
            } else {
                if (lo == mid) break;
                lo = mid;
            }
        }
        const std::size_t n = lo;
        std::size_t next = 0;
        // Searches back from the first character that no longer fits, so a space right there still
        // counts. A space is dropped, while the other break characters open the next line: "foo
        // bar" with n = 5 gives "foo" and continues at "bar". Stopping at 1 ensures that each line
        // uses up some text.
        for (std::size_t i = n; i >= 1 && next == 0; --i) {
            if (rest[i] == ' ') {
                addLine(rest, i);
                next = i + 1;
            } else if (isBreakBefore(rest[i])) {
                addLine(rest, i);
                next = i;
            }
        }
        // No break lies within the limit, so the line runs over to the next one. This is how the
        // returned width can exceed the limit, which drawText answers with a smaller font.
        for (std::size_t i = std::max<std::size_t>(n, 1); i < restLength && next == 0; ++i) {
            const char c = rest[i];
            if (c == ' ' || c == '\n') {
                addLine(rest, i);
                next = i + 1;
            } else if (c == '-' || c == '/' || (c == '&' && rest[i + 1] == '#')) {
                addLine(rest, i);
                next = i;
            }
        }
        if (next == 0) {
            addLine(rest, restLength);
            break;
        }
        pos += next;
    }
    width = widest;
    height = std::int32_t(lines.size() - before) * lineHeight;
    return lines.size() > before;
}

void CUIFWidget::drawText(CUIFTextDescriptor* descriptor, IUIFTextProvider* text, IUIFNumericValueProvider* number, PegRect area,
                          PegRect* remaining)
{
    if (!descriptor || !descriptor->textColor().isSet()) return;
    if (!text && !number && !descriptor->getText()) return;
    // The descriptor's own text takes precedence over the number, which is printed only when there
    // is no text at all.
    if (!text) text = descriptor->getText();
    char buffer[20];
    const char* chars = nullptr;
    if (text) {
        chars = text->getText();
    } else {
        std::snprintf(buffer, sizeof buffer, "%d", int(rounded(number->getValue())));
        chars = buffer;
    }
    if (!chars) return;
    const CUIFAlignment& placement = descriptor->getAlignment();
    const CUIFColor& colour = descriptor->textColor();
    const PegFont* font = descriptor->font();
    const std::int32_t w = TextWidth(chars, font);
    const std::int32_t h = TextHeight(chars, font);
    PegRect rest = area;
    const PegRect box = placement.place(area, w, h, &rest);
    if (rest.wRight < rest.wLeft || area.Width() < w || std::strchr(chars, '\n')) {
        // The offset is taken off the edge the text is aligned to, and only to measure the room
        // for wrapping; the lines themselves are placed in the full area.
        PegRect inner = area;
        if (placement.getHorizontal() == 0) inner.wLeft = std::int16_t(inner.wLeft + placement.getHorizontalOffset());
        if (placement.getHorizontal() == 2) inner.wRight = std::int16_t(inner.wRight - placement.getHorizontalOffset());
        if (placement.getVertical() == 0) inner.wTop = std::int16_t(inner.wTop + placement.getVerticalOffset());
        if (placement.getVertical() == 2) inner.wBottom = std::int16_t(inner.wBottom - placement.getVerticalOffset());
        std::vector<std::string> lines;
        std::int32_t blockWidth = 0;
        std::int32_t blockHeight = 0;
        const PegFont* previous = nullptr;
        // Each round wraps afresh, since wrapText appends to lines and overwrites the width. When
        // no smaller font exists, font stays equal to previous and the next round ends the loop,
        // even if the block still doesn't fit.
        for (;;) {
            lines.clear();
            blockWidth = inner.Width();
            wrapText(chars, font, blockWidth, blockHeight, lines);
            if ((blockWidth <= inner.Width() && blockHeight <= inner.Height()) || font == previous) break;
            const PegFont* smaller = IUIFFontProvider::previousFont(font);
            previous = font;
            if (smaller) font = smaller;
        }
        // Empty when wrapText found that the text fits on one line.
        if (lines.empty()) lines.emplace_back(chars);
        const std::int32_t pitch = TextHeight("A", font);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::int32_t lineWidth = TextWidth(lines[i].c_str(), font);
            // Placed with its own width but the height of the whole block: each line is aligned
            // horizontally by itself, while the block is aligned vertically as one. Line i then
            // moves down by i times pitch, so 24 for the third line at a pitch of 12.
            const PegRect lineBox = placement.place(area, lineWidth, blockHeight, &rest);
            drawBitmapText(PegPoint{lineBox.wLeft, std::int16_t(lineBox.wTop + std::int32_t(i) * pitch)}, lines[i].c_str(), colour,
                           font);
        }
    } else {
        drawBitmapText(PegPoint{box.wLeft, box.wTop}, chars, colour, font);
    }
    if (remaining) *remaining = rest;
}

}  // namespace UIF
