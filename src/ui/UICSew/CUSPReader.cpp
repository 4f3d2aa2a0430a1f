/*
 * Turns a linked list of stitch points into an XML stitch program and reads such text back into a
 * serialisable object. Construction with a non-null list builds the text twice from the same
 * points: form 3 stays in memory for readObject, form 2 goes to the file. buildDocument writes the
 * frame and the parameter sets, then walks the list and writes each point as movements relative to
 * the one before. The helpers append to one shared string, so the order of calls is the order of
 * the document.
 */
#include "ui/UICSew/CUSPReader.h"

#include <algorithm>
#include <charconv>

#include "persistence/FSAI/FileBytes.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "serialisation/SERI/CXMLENVParser.h"
#include "serialisation/SERI/IComplexType.h"
#include "ui/UICSew/CStitchPoint.h"
#include "ui/UICSew/TraceChannel.h"

namespace UICSew {

namespace {

constexpr const char* kSkipSet =
    "<Property v='ParameterSet'><Content><Element v='Parameter'><ID>127</ID><Def>1</Def></Element></Content></Property>";

// Appends the pieces of one document; numbers always in the C form whatever the locale.
class CProgramText {
public:
    explicit CProgramText(std::string& out) : m_out(out) {}

    // Appends the piece unescaped, so callers must pass text that is already valid XML.
    CProgramText& put(const char* piece)
    {
        m_out += piece;
        return *this;
    }
    // A single-precision value printed as "%f" prints it.
    CProgramText& number(float value)
    {
        // The largest float takes 39 digits, a sign, a point and six decimals, 47 characters in
        // all, so the conversion always fits.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::fixed, 6);
        m_out.append(buffer, result.ptr);
        return *this;
    }
    // Divides by 1000 before printing: 1500 becomes "1.500000".
    CProgramText& micrometres(std::int32_t value) { return number(float(value / 1000.0)); }
    CProgramText& id(int value)
    {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_out.append(buffer, result.ptr);
        return *this;
    }

    void range(int parameter, float min, float def, float max)
    {
        open(parameter).put("<Min>").number(min).put("</Min><Def>").number(def).put("</Def><Max>").number(max);
        put("</Max></Element>");
    }
    void value(int parameter, float def) { open(parameter).put("<Def>").number(def).put("</Def></Element>"); }
    void text(int parameter, const char* def) { open(parameter).put("<Def>").put(def).put("</Def></Element>"); }

private:
    // Leaves the element open; range, value and text each have to close it.
    CProgramText& open(int parameter) { return put("<Element v='Parameter'><ID>").id(parameter).put("</ID>"); }

    std::string& m_out;
};

// x includes the feed's share, so taking feedX off leaves the needle's own position: x 5000 with
// feedX 3000 gives 2000.
std::int32_t needleOf(const CStitchPoint* p)
{
    return p->x - p->feedX;
}

// Compares against the first point, not against zero, so a constant feedX throughout the list does
// not count as motion.
bool needsSidewaysMotion(const CStitchPoint* first)
{
    for (const CStitchPoint* p = first; p != nullptr; p = p->next) {
        if (p->feedX != first->feedX) return true;
    }
    return false;
}

// Writes one relative movement; a feed beyond the limit becomes several actions whose feeds add up
// to dF.
void writeAction(CProgramText& t, std::int32_t dX, std::int32_t dY, std::int32_t dF, bool skip)
{
    if (dF == 0) {
        t.put("<Element TYPE='Action'><X>").micrometres(dX).put("</X><Y>").micrometres(dY).put("</Y>");
        if (skip) t.put(" ").put(kSkipSet).put(" ");
        t.put("</Element>");
        return;
    }
    const std::int32_t sign = dF < 0 ? -1 : 1;
    std::int32_t feed = dF;
    if (dF > CUSPReader::kMaxFeedPerAction || dF < -CUSPReader::kMaxFeedPerAction) {
        // Feed-only moves first, so that no action moves the feed further than allowed.
        const std::int64_t magnitude = dF < 0 ? -std::int64_t(dF) : std::int64_t(dF);
        // The loop emits what exceeds one limit L, which the final action carries with the needle
        // movement. For dF = 2.5 L, r runs 1.5 L and 0.5 L, giving parts L and 0.5 L, then L
        // below. The 64-bit magnitude keeps negating the lowest 32-bit value from overflowing.
        for (std::int64_t r = magnitude - CUSPReader::kMaxFeedPerAction; r > 0; r -= CUSPReader::kMaxFeedPerAction) {
            const std::int32_t part = sign * std::int32_t(std::min<std::int64_t>(r, CUSPReader::kMaxFeedPerAction));
            t.put("<Element TYPE='Action'><X>0</X><Y>0</Y><FFX>").micrometres(part).put("</FFX>  ").put(kSkipSet);
            t.put("   </Element>");
        }
        feed = sign * CUSPReader::kMaxFeedPerAction;
    }
    t.put("<Element TYPE='Action'><X>").micrometres(dX).put("</X><Y>").micrometres(dY).put("</Y>");
    t.put("<FFX>").micrometres(feed).put("</FFX>");
    if (skip) t.put(" ").put(kSkipSet).put("  ");
    t.put("</Element>");
}

// Needs a non-null list that ends in null, since the search for the last point dereferences first
// at once.
void writeSegmentActions(CProgramText& t, const CStitchPoint* first)
{
    const CStitchPoint* lastPoint = first;
    while (lastPoint->next != nullptr) lastPoint = lastPoint->next;
    const bool closing = needleOf(lastPoint) != needleOf(first);

    t.put("<Child>");
    // The needle starts from 0 but Y and feed start from the first point, so the first action
    // carries the first needle position itself with no Y or feed movement.
    std::int32_t previousNeedle = 0;
    std::int32_t previousY = first->y;
    std::int32_t previousFeed = first->feedX;
    std::int32_t feedSum = 0;
    for (const CStitchPoint* p = first; p != nullptr; p = p->next) {
        const std::int32_t dX = needleOf(p) - previousNeedle;
        const std::int32_t dY = p->y - previousY;
        const std::int32_t dF = p->feedX - previousFeed;
        previousNeedle = needleOf(p);
        previousY = p->y;
        previousFeed = p->feedX;
        const bool skip = p->hasFlag(CStitchPoint::kSkip);
        writeAction(t, dX, dY, dF, skip);
        feedSum += dF;
        // Forward, back and forward again: a dX of 2000 gives 2000, -2000, 2000. The net movement
        // is that of a single stitch, so the previous values set above stay right.
        if (p->hasFlag(CStitchPoint::kTriple)) {
            writeAction(t, -dX, -dY, -dF, skip);
            feedSum -= dF;
            writeAction(t, dX, dY, dF, skip);
            feedSum += dF;
        }
    }
    // Brings the needle back to the first point's position, not to 0, and undoes the summed feed:
    // feedX 0, 4000, 6000 gives -6000, which writeAction may split. Y stays where the last point
    // left it.
    if (closing) writeAction(t, needleOf(first) - needleOf(lastPoint), 0, -feedSum, true);
    t.put("</Child>");
}

// Sideways motion changes the default of parameter 1 and the values of 120 and 217; parameters 408
// and 520 are written just without it.
void writePatternParameters(CProgramText& t, bool sideways)
{
    t.range(1, 0, sideways ? 500 : 9999, 9999);
    t.value(6, 1);
    t.range(7, 0, 1, 1000);
    t.range(8, -1, 0, 1);
    t.range(12, -0.5f, 0, 0.5f);
    t.range(13, -0.5f, 0, 0.5f);
    t.range(14, 0, 0.25f, 1);
    t.range(23, 0, 0, 9);
    t.value(28, 0);
    t.value(29, 0);
    t.value(34, 0);
    t.value(37, 0);
    t.value(56, 0);
    t.range(58, 1, 1, 3);
    t.value(114, 0);
    t.value(116, 1);
    t.range(168, 0, 1, 65536);
    t.text(169, "Embedded Ornavia");
    t.text(170, "0000");
    t.range(617, -1, 0, 1);
    t.range(618, -1, 0, 1);
    t.range(213, 0, 0, 1);
    // Single precision shows in the text: 359.9f is printed as 359.899994.
    t.range(334, 0, 0, 359.9f);
    if (sideways) {
        t.text(217, "K9C");
        t.value(120, 1);
    } else {
        t.value(120, 0);
        t.text(217, "K5C");
        t.range(408, -0.5f, 0, 0.5f);
        t.range(520, 0.1f, 1, 10);
    }
    t.text(218, "K5C,K9C");
    for (int parameter : {382, 383, 404, 405}) t.range(parameter, -1000000, 0, 1000000);
    t.range(519, 0, 0.5f, 1);
}

}  // namespace

// Returns an empty string for a null list. Any version other than 2 gives form 3.
std::string CUSPReader::buildDocument(const CStitchPoint* first, int version)
{
    std::string out;
    if (first == nullptr) return out;
    const bool v2 = version == 2;
    CProgramText t(out);
    t.put("<root>").put(v2 ? "<ElementTreePacker ID='1' VERSION='2'>" : "<ElementTreePacker ID='1' VERSION='3'>");
    t.put("<Combination TYPE='Combination'><Title>'Created by embedded Ornavia'</Title>");
    t.put("<Property TYPE='ParameterSet'><Content>");
    t.range(168, 0, 1, 65536);
    t.put("</Content></Property></Combination>");
    if (v2) {
        // Form 2 keeps the pattern outside the combination and refers to it by number, so ObjectId
        // and the Pattern's ID must agree; form 3 nests it in a Patterns list.
        t.put("<PatternReference><Element v='PatternReference'><Alias>Pattern</Alias><ObjectId>1 </ObjectId></Element>");
        t.put("</PatternReference><Pattern ID='1'>");
    } else {
        t.put("<Patterns><Element TYPE='Pattern' VERSION='2'>");
    }
    t.put("<Title>'Ornavia Pattern'</Title><Property TYPE='ParameterSet'><Content>");
    writePatternParameters(t, needsSidewaysMotion(first));
    t.put("</Content></Property><Child><Element v='Segment'><Title>'Created by Stitcheditor'</Title>");
    t.put("<Property v='ParameterSet'><Content>");
    t.value(9, 1);
    t.range(10, 0, 1, 1000);
    t.range(11, -1, 0, 1);
    t.put("</Content></Property>");
    writeSegmentActions(t, first);
    // Must close the same elements that the version branch above opened.
    t.put("</Element></Child>").put(v2 ? "</Pattern>" : "</Element></Patterns>");
    t.put("<UserProperties></UserProperties></ElementTreePacker></root>");
    return out;
}

CUSPReader::CUSPReader(const CStitchPoint* first)
{
    // Without this check a null list would produce an empty document and replace the stored file
    // with it.
    if (first != nullptr) writeStitchProgramXml(first);
}

void CUSPReader::writeStitchProgramXml(const CStitchPoint* first)
{
    m_hasSidewaysMotion = needsSidewaysMotion(first);
    m_text = buildDocument(first, 3);
    // The stored form replaces the old file only once it is written whole.
    m_fileWritten = FSAI::replaceFileBytes(kFileName, buildDocument(first, 2));
    // A failed write is just traced; the text in memory is already built and readObject can still
    // use it.
    if (!m_fileWritten) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Out, "CUSPReader: ", kFileName,
                  " not written, the old file is kept");
    }
}

bool CUSPReader::readObject(SERI::ISerializable& target)
{
    return readText(m_text, target);
}

// Returns false when the text does not parse or the streamer rejects the top element; the target
// is untouched in both cases.
bool CUSPReader::readText(const std::string& text, SERI::ISerializable& target)
{
    SERI::CXMLENVParser parser;
    SERI::CXMLENVElement* top = parser.parse(text.data(), std::int32_t(text.size()));
    if (top == nullptr) return false;
    // Declared before the streamer, which is given its address, so it is destroyed after it.
    SERI::IStreamer::CReferenceList references;
    SERI::CXMLENV2ObjStreamer streamer(top, &references);
    if (!streamer.isOK()) return false;
    if (auto* object = dynamic_cast<SERI::IComplexType*>(&target)) streamer.readComplexType(*object);
    return streamer.isOK();
}

}  // namespace UICSew
