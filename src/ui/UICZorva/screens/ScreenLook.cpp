/*
 * Reads look text into aspects, writes aspects back as text, lays one look over another and sets a
 * look on a widget. Before parsing, splitLookBase can cut off a leading base name and
 * substituteLookArgs can fill in the arguments; parseLook accepts neither form itself. Absent
 * parts are kept apart from cleared ones throughout, because merge and applyLook leave an absent
 * part alone but let a cleared one take effect. The order of the aspects is kept from parsing
 * through merging to applying.
 */
#include "ui/UICZorva/screens/ScreenLook.h"

#include <utility>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICZorva/screens/ScreenRef.h"
#include "ui/UIF/CUIFAlignment.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFWidget.h"
#include "ui/UIF/IUIFFontProvider.h"

namespace UICZorva::screens {

namespace {

// A recursive descent reader: read() loops over aspects, readAspect over parts, and readPart picks
// the reader for a part by its first word. They share one scanner that moves forward through the
// text, and a false result ends the whole read.
class CLookReader {
public:
    explicit CLookReader(std::string_view text) : m_scan(text) {}

    // Replaces the aspects in look. On failure look keeps the aspects read before the bad one, so
    // a caller should use it only after true. A ';' after the last aspect is accepted, but a text
    // with no aspect is an error.
    bool read(CLook& look, std::string& error)
    {
        look.aspects.clear();
        while (!m_scan.atEnd()) {
            CLookAspect aspect;
            if (!readAspect(aspect)) {
                error = m_error;
                return false;
            }
            look.aspects.push_back(std::move(aspect));
            if (!m_scan.take(';') && !m_scan.atEnd()) {
                error = "';' expected before '" + std::string(m_scan.rest()) + "'";
                return false;
            }
        }
        if (look.aspects.empty()) {
            error = "a look without aspects";
            return false;
        }
        return true;
    }

private:
    // Returns false so that a caller can store the message and give up in one return statement.
    bool fail(const std::string& message)
    {
        m_error = message;
        return false;
    }

    bool readAspect(CLookAspect& aspect)
    {
        std::string word;
        if (!m_scan.word(word) || word.size() != 2 || word[0] != 's' || word[1] < '0' || word[1] > '6')
            return fail("an aspect starts with s0: to s6:, not '" + std::string(m_scan.rest()) + "'");
        aspect.state = word[1] - '0';
        if (!m_scan.take(':')) return fail("':' expected after " + word);
        // The body runs before the first comma is looked for, so an aspect needs at least one
        // part, and a comma must be followed by another.
        do {
            if (!readPart(aspect)) return false;
        } while (m_scan.take(','));
        return true;
    }

    bool readPart(CLookAspect& aspect)
    {
        std::string word;
        if (!m_scan.word(word)) return fail("a part is expected before '" + std::string(m_scan.rest()) + "'");
        if (word == "frame") {
            std::int32_t frame = 0;
            // Frame 0 is accepted and counts as given, since -1 marks an absent frame.
            if (!m_scan.integer(frame) || frame < 0 || frame > 8) return fail("frame takes a style 0 to 8");
            aspect.frame = frame;
            return true;
        }
        if (word == "empty") {
            aspect.frame = 1;
            return true;
        }
        if (word == "fill") return readColour(aspect.fill, true);
        if (word == "line") return readColour(aspect.line, true);
        if (word == "back") return readPicture(aspect.back);
        if (word == "content") return readPicture(aspect.content);
        if (word == "label") return readText(aspect.label, true);
        if (word == "value") return readText(aspect.value, false);
        return fail("unknown part '" + word + "'");
    }

    bool readByte(std::uint8_t& out)
    {
        std::int32_t value = 0;
        // The range is checked before narrowing, as 256 would otherwise turn into 0. out is left
        // alone on failure.
        if (!m_scan.integer(value) || value < 0 || value > 255) return false;
        out = static_cast<std::uint8_t>(value);
        return true;
    }

    // (r,g,b) with alpha after it (a fill or frame colour) or as a fourth number (a text).
    bool readColour(CLookColour& colour, bool alphaWord)
    {
        // Only fill and line take the '-' here; for texts and pictures their own readers have
        // already handled it. The flag also picks the place of the alpha: (255,255,0) alpha 128
        // for a fill, (255,255,0,128) for a text.
        if (alphaWord && m_scan.take('-')) {
            colour.part = CPart::Cleared;
            return true;
        }
        if (!m_scan.take('(') || !readByte(colour.red) || !m_scan.take(',') || !readByte(colour.green) || !m_scan.take(',') ||
            !readByte(colour.blue))
            return fail("a colour (r,g,b) of bytes expected");
        // The alpha is optional, but once its comma has been taken a byte must follow. Without the
        // comma the alpha keeps its default of 0.
        if (!alphaWord && m_scan.take(',') && !readByte(colour.alpha)) return fail("a text colour's alpha is a byte");
        if (!m_scan.take(')')) return fail("')' expected after a colour");
        if (alphaWord && m_scan.takeWord("alpha") && !readByte(colour.alpha)) return fail("alpha takes a byte");
        colour.part = CPart::Set;
        return true;
    }

    bool readPicture(CLookPicture& picture)
    {
        if (m_scan.take('-')) {
            picture.kind = CLookPicture::Kind::Cleared;
            return true;
        }
        // A bracket in first position holds a keyword, while one after a name holds a colour. Both
        // keywords give the same Empty kind.
        if (m_scan.take('(')) {
            std::string word;
            if (!m_scan.word(word) || (word != "model" && word != "none") || !m_scan.take(')'))
                return fail("a picture is a NAME, (model) or (none)");
            picture.kind = CLookPicture::Kind::Empty;
        } else {
            if (!m_scan.word(picture.name)) return fail("a picture NAME expected");
            picture.kind = CLookPicture::Kind::Named;
            // Only peeks, because readColour takes the opening bracket itself.
            if (m_scan.peek() == '(') {
                CLookColour colour;
                if (!readColour(colour, false)) return false;
                picture.ownTransparent = true;
                picture.transparent = CTransparentColour{colour.red, colour.green, colour.blue};
            }
        }
        return readAt(picture.place);
    }

    bool readText(CLookText& text, bool label)
    {
        if (m_scan.take('-')) {
            text.part = CPart::Cleared;
            return true;
        }
        // Only a label may carry a literal. Without one, fixed stays false and applyLook passes no
        // text provider.
        if (label && m_scan.quoted(text.text)) text.fixed = true;
        std::string font;
        if (!m_scan.word(font) || font.size() < 2 || font[0] != 'f') return fail("a text needs its font index fN");
        // The font word is scanned again from its second character, so f5 gives 5, and atEnd
        // rejects anything left after the digits.
        CScreenScanner number(std::string_view(font).substr(1));
        if (!number.integer(text.font) || !number.atEnd() || text.font < 0) return fail("bad font index '" + font + "'");
        if (!readColour(text.colour, false)) return false;
        text.colour.part = CPart::Set;
        text.part = CPart::Set;
        return readAt(text.place);
    }

    bool readAt(CLookPlace& place)
    {
        if (!m_scan.takeWord("at")) return fail("'at' and a placement expected");
        std::string first;
        if (!m_scan.word(first)) return fail("a placement expected after 'at'");
        // The first letter decides between the two forms; a numeric placement cannot start with L,
        // C or R.
        if (first[0] == 'L' || first[0] == 'C' || first[0] == 'R') return readLetterPlace(first, place);
        std::int32_t values[5] = {};
        for (int i = 0; i < 5; ++i) {
            // The first number has already been read as first, so only the other four need a '/'
            // before them.
            std::string item = first;
            if (i > 0 && (!m_scan.take('/') || !m_scan.word(item))) return fail("a placement is h/ho/v/vo/r");
            CScreenScanner number(item);
            if (!number.integer(values[i]) || !number.atEnd()) return fail("a placement is h/ho/v/vo/r");
        }
        if (values[0] < 0 || values[0] > 2 || values[2] < 0 || values[2] > 2 || values[4] < 0 || values[4] > 1)
            return fail("a placement's alignments are 0 to 2, its reserve 0 or 1");
        // Example: 1/0/1/0/1 is centred both ways with no offsets and with reserve, the same place
        // as C0/C0*.
        place = CLookPlace{std::int8_t(values[0]), std::int16_t(values[1]), std::int8_t(values[2]), std::int16_t(values[3]),
                           values[4] == 1};
        return true;
    }

    bool readLetterPlace(const std::string& first, CLookPlace& place)
    {
        std::string second;
        if (!m_scan.take('/') || !m_scan.word(second) || second.empty()) return fail("a placement is like C0/C0*");
        // The index of the letter is the alignment value, so the order in LCR and TCB must match
        // 0, 1, 2. A letter not in the list gives -1.
        const auto side = [](char c, const char* letters) -> int {
            for (int i = 0; i < 3; ++i) {
                if (letters[i] == c) return i;
            }
            return -1;
        };
        std::int32_t dx = 0;
        std::int32_t dy = 0;
        CScreenScanner x(std::string_view(first).substr(1));
        CScreenScanner y(std::string_view(second).substr(1));
        const int h = side(first[0], "LCR");
        const int v = side(second[0], "TCB");
        if (h < 0 || v < 0 || !x.integer(dx) || !x.atEnd() || !y.integer(dy) || !y.atEnd())
            return fail("a placement is like C0/C0*, not " + first + "/" + second);
        // The star is taken from the main scanner, after both words have proved valid. L7/C0*
        // becomes horizontal 0 with offset 7, vertical 1 with offset 0, and reserve set.
        place = CLookPlace{std::int8_t(h), std::int16_t(dx), std::int8_t(v), std::int16_t(dy), m_scan.take('*')};
        return true;
    }

    CScreenScanner m_scan;
    std::string m_error;
};

// Writes the forms that readColour reads. An alpha of 0 is left out, which is also what a missing
// alpha reads as.
std::string formatColour(const CLookColour& colour, bool alphaWord)
{
    if (colour.part == CPart::Cleared) return "-";
    std::string out = "(" + std::to_string(colour.red) + "," + std::to_string(colour.green) + "," + std::to_string(colour.blue);
    if (colour.alpha != 0 && !alphaWord) out += "," + std::to_string(colour.alpha);
    out += ")";
    if (colour.alpha != 0 && alphaWord) out += " alpha " + std::to_string(colour.alpha);
    return out;
}

std::string formatPicture(const CLookPicture& picture)
{
    switch (picture.kind) {
    case CLookPicture::Kind::Cleared: return "-";
    // A picture written as (none) also comes out as (model), since both are stored as Empty.
    case CLookPicture::Kind::Empty: return "(model) at " + formatPlace(picture.place);
    case CLookPicture::Kind::Named: break;
    case CLookPicture::Kind::Absent: return "";
    }
    std::string out = picture.name;
    if (picture.ownTransparent) {
        out += " (" + std::to_string(picture.transparent.red) + "," + std::to_string(picture.transparent.green) + "," +
               std::to_string(picture.transparent.blue) + ")";
    }
    return out + " at " + formatPlace(picture.place);
}

std::string formatText(const CLookText& text)
{
    if (text.part == CPart::Cleared) return "-";
    std::string out;
    // Borrows the text form of CRef so that a literal is quoted the way references quote theirs.
    if (text.fixed) out += CRef{CRef::Type::Text, text.text, 0.0, {}}.format() + " ";
    return out + "f" + std::to_string(text.font) + " " + formatColour(text.colour, false) + " at " + formatPlace(text.place);
}

// Replaces the part as a whole, not field by field: fill (0,0,0) over fill (255,0,0) alpha 128
// ends with alpha 0. A cleared part is not absent, so it replaces the base as well.
template <class T>
void overlay(T& base, const T& patch)
{
    if (patch.part != CPart::Absent) base = patch;
}

// The same rule for pictures, which mark absence by kind instead of part.
void overlayPicture(CLookPicture& base, const CLookPicture& patch)
{
    if (patch.kind != CLookPicture::Kind::Absent) base = patch;
}

UIF::CUIFAlignment alignmentOf(const CLookPlace& place)
{
    return UIF::CUIFAlignment(place.horizontal, place.hOffset, place.vertical, place.vOffset, place.reserve);
}

// An absent colour passes both tests and leaves the target as it was.
void applyColour(UIF::CUIFColor& target, const CLookColour& colour)
{
    if (colour.part == CPart::Set) target = UIF::CUIFColor(colour.red, colour.green, colour.blue, colour.alpha);
    if (colour.part == CPart::Cleared) target.setEnabled(false);
}

void applyPicture(UIF::CUIFVisualAspect* aspect, const CLookPicture& picture, bool back)
{
    switch (picture.kind) {
    case CLookPicture::Kind::Absent: return;
    case CLookPicture::Kind::Cleared:
        if (back) {
            aspect->setBackBitmap(nullptr);
        } else {
            aspect->setContentBitmap(nullptr);
        }
        return;
    case CLookPicture::Kind::Empty:
    case CLookPicture::Kind::Named: break;
    }
    // Stays null for an Empty picture, whose descriptor still gets its placement. A Named one is
    // looked up, with its own transparent colour if the look gave one.
    UIF::IUIFBitmapProvider* provider = nullptr;
    if (picture.kind == CLookPicture::Kind::Named) {
        provider = picture.ownTransparent ? getBitmap(picture.name.c_str(), picture.transparent) : getBitmap(picture.name.c_str());
    }
    (back ? aspect->backBitmap() : aspect->contentBitmap())->setBitmap(provider, alignmentOf(picture.place));
}

}  // namespace

// Returns the first aspect of that state, or null. The pointer goes into aspects and is valid only
// until that vector changes.
const CLookAspect* CLook::find(std::int32_t state) const
{
    for (const CLookAspect& aspect : aspects) {
        if (aspect.state == state) return &aspect;
    }
    return nullptr;
}

// Parts come out in a fixed order whatever order they were written in, and the shorthand empty
// comes out as frame 1.
std::string CLook::format() const
{
    std::string out;
    for (const CLookAspect& a : aspects) {
        if (!out.empty()) out += "; ";
        std::string parts;
        const auto add = [&parts](const std::string& part) { parts += (parts.empty() ? "" : ", ") + part; };
        if (a.frame >= 0) add("frame " + std::to_string(a.frame));
        if (a.fill.part != CPart::Absent) add("fill " + formatColour(a.fill, true));
        if (a.line.part != CPart::Absent) add("line " + formatColour(a.line, true));
        if (a.back.kind != CLookPicture::Kind::Absent) add("back " + formatPicture(a.back));
        if (a.content.kind != CLookPicture::Kind::Absent) add("content " + formatPicture(a.content));
        if (a.label.part != CPart::Absent) add("label " + formatText(a.label));
        if (a.value.part != CPart::Absent) add("value " + formatText(a.value));
        out += "s" + std::to_string(a.state) + ": " + parts;
    }
    return out;
}

CLook CLook::merge(const CLook& base, const CLook& patch)
{
    CLook out = base;
    for (const CLookAspect& p : patch.aspects) {
        CLookAspect* target = nullptr;
        for (CLookAspect& a : out.aspects) {
            if (a.state == p.state) target = &a;
        }
        if (!target) {
            // A state new to the base goes to the end, so it is applied after the base's aspects.
            // The push may move the vector, but target is found afresh for the next patch aspect.
            out.aspects.push_back(p);
            continue;
        }
        if (p.frame >= 0) target->frame = p.frame;
        overlay(target->fill, p.fill);
        overlay(target->line, p.line);
        overlayPicture(target->back, p.back);
        overlayPicture(target->content, p.content);
        overlay(target->label, p.label);
        overlay(target->value, p.value);
    }
    return out;
}

bool parseLook(std::string_view text, CLook& look, std::string& error)
{
    return CLookReader(text).read(look, error);
}

// Copies the text in one pass and does not scan inserted arguments again. With the arguments 2 and
// AS0-2, $2 gives index 1 and so AS0-2. Only one digit is read, so $12 is $1 followed by a 2, and
// a '$' without a digit 1 to 9 is copied as it is. On failure out holds the text up to that point.
bool substituteLookArgs(std::string_view text, const std::vector<std::string>& args, std::string& out, std::string& error)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$' || i + 1 >= text.size() || text[i + 1] < '1' || text[i + 1] > '9') {
            out += text[i];
            continue;
        }
        const std::size_t n = std::size_t(text[i + 1] - '1');
        if (n >= args.size()) {
            error = "the look uses $" + std::to_string(n + 1) + " but is given " + std::to_string(args.size()) + " arguments";
            return false;
        }
        out += args[n];
        ++i;
    }
    return true;
}

std::string splitLookBase(std::string_view text, std::string_view& body)
{
    // Set first, so that a text without a complete base NAME; comes back whole in body, even
    // though the scanner may have moved.
    body = text;
    CScreenScanner scan(text);
    std::string base;
    if (!scan.takeWord("base") || !scan.word(base) || !scan.take(';')) return {};
    body = scan.rest();
    return base;
}

std::string formatPlace(const CLookPlace& place)
{
    // An alignment outside 0 to 2 is written as centre, which keeps the index inside the letters.
    // Horizontal 2 with offset 9 and vertical 1 with offset 0 give R9/C0.
    const char h = "LCR"[place.horizontal < 0 || place.horizontal > 2 ? 1 : place.horizontal];
    const char v = "TCB"[place.vertical < 0 || place.vertical > 2 ? 1 : place.vertical];
    return std::string(1, h) + std::to_string(place.hOffset) + "/" + v + std::to_string(place.vOffset) + (place.reserve ? "*" : "");
}

void applyLook(UIF::CUIFWidget* widget, const CLook& look)
{
    // One text provider per literal, shared by the states that show it.
    std::vector<std::pair<const std::string*, MMU::CRcPtr<UIF::CUIFSimpleTextProvider>>> literals;
    // Finds a provider by comparing the text, not the address. The stored key points into the
    // look, which outlives this call, and the returned pointer is to the provider itself, so
    // growth of the vector does not disturb it.
    const auto literal = [&literals](const std::string& text) -> UIF::IUIFTextProvider* {
        for (const auto& [known, provider] : literals) {
            if (*known == text) return provider.get();
        }
        literals.emplace_back(&text, new UIF::CUIFSimpleTextProvider(text.c_str(), false));
        return literals.back().second.get();
    };
    const auto applyText = [&](UIF::CUIFVisualAspect* aspect, const CLookText& text, bool label) {
        if (text.part == CPart::Cleared) {
            if (label) {
                aspect->setLabelText(nullptr);
            } else {
                aspect->setValueText(nullptr);
            }
        }
        // Ends the work for a cleared text, whose descriptor was just removed, and for an absent
        // one, which must stay untouched.
        if (text.part != CPart::Set) return;
        UIF::CUIFTextDescriptor* descriptor = label ? aspect->labelText() : aspect->valueText();
        descriptor->set(text.fixed ? literal(text.text) : nullptr, alignmentOf(text.place),
                        UIF::CUIFColor(text.colour.red, text.colour.green, text.colour.blue, text.colour.alpha),
                        UIF::IUIFFontProvider::getFont(text.font));
    };
    for (const CLookAspect& a : look.aspects) {
        // One aspect is finished before the next is asked for, so an aspect derived from an
        // earlier one starts from its final parts.
        UIF::CUIFVisualAspect* aspect = widget->getAspect(a.state);
        if (a.frame >= 0) aspect->frameStyle() = a.frame;
        applyColour(aspect->fillColor(), a.fill);
        applyColour(aspect->frameColor(), a.line);
        applyPicture(aspect, a.back, true);
        applyPicture(aspect, a.content, false);
        applyText(aspect, a.label, true);
        applyText(aspect, a.value, false);
    }
}

}  // namespace UICZorva::screens
