/*
 * Turns input characters into a tree of CXMLENVElement nodes with a table-driven state machine.
 * The graph kGraph is expanded once into a table with one entry per state and character.
 * parseBlocks fills m_input block by block, and step looks each character up, moves m_state on and
 * carries out the action found. The actions gather characters in m_text and flush them into the
 * current element or the pending attribute, while openElement and closeElement keep the stack
 * m_open, whose last entry is m_current. Elements left on m_open after the loop tell parseBlocks
 * that the parse failed.
 */
#include "serialisation/SERI/CXMLENVParser.h"

#include <algorithm>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/CTraceChannel.h"
#include "framework/UTIL/StringUtil.h"
#include "persistence/FSAI/IReader.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/SERI/TextChars.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

namespace {

// Match kinds of a graph node besides a literal character.
constexpr char kLetter = 'T';
constexpr char kBlank = '_';
constexpr char kAny = '*';
constexpr int kNone = -1;

// Actions of a step.
enum Action : std::uint8_t {
    kNothing = 0,
    kOpenElement = 1,
    kCloseElement = 2,
    kTagNameChar = 3,
    kTagNameEnd = 4,
    kTextChar = 5,
    kTextEnd = 6,
    kAttributeStart = 7,
    kAttributeValueEnd = 8,
    kAttributeNameChar = 9,
    kAttributeNameEnd = 10,
    kAttributeValueChar = 11,
    kEndNameStart = 12,
    kEndNameChar = 13,
    kNoTransition = 14,
};

// A literal or kLetter node consumes its character and moves to next. A kAny or kBlank node stays
// where it is for the characters it takes itself; its next is a way out, tried on the same
// character. The alternative is tried, again on the same character, when nothing here fits.
struct TransitionNode {
    std::uint8_t action;
    char match;
    int next;
    int alternative;
};

// The order must match the rows of kGraph, which these values index. A node and its flag must fit
// the 8 bits of m_state, which allows 128 nodes; the 41 here give 82 states.
enum Node : int {
    Text, TextQuote, QuotedText, QuoteClose, TextRun, TagOpen, TagNameStart, TagName, AfterName,
    EmptySlash, EmptyClose, OpenClose, AttrNameStart, AttrName, BeforeEq, Eq, BeforeValue, DqOpen,
    DqValue, DqClose, SqOpen, SqValue, SqClose, AfterValue, AfterValue2, TagSlash, TagSlashClose,
    TagClose, EndTagSlash, EndNameStart, EndName, EndBlanks, EndClose, PrologMark, PrologBody,
    PrologClose, CommentMark, CommentBody, Dash1, Dash2, CommentClose, kNodeCount
};

// The graph, indexed by Node: action, match, next node, alternative node.
constexpr TransitionNode kGraph[kNodeCount] = {
    {5, kBlank, kNone, TextQuote},       // Text
    {5, '"', QuotedText, TextRun},       // TextQuote
    {5, kAny, QuoteClose, kNone},        // QuotedText
    {5, '"', Text, kNone},               // QuoteClose
    {5, kAny, TagOpen, kNone},           // TextRun
    {6, '<', TagNameStart, kNone},       // TagOpen
    {1, kLetter, TagName, EndTagSlash},  // TagNameStart
    {3, kAny, AfterName, kNone},         // TagName
    {4, kBlank, AttrNameStart, EmptySlash},  // AfterName
    {4, '/', EmptyClose, OpenClose},     // EmptySlash
    {2, '>', kNone, kNone},              // EmptyClose
    {4, '>', kNone, kNone},              // OpenClose
    {7, kLetter, AttrName, kNone},       // AttrNameStart
    {9, kAny, BeforeEq, kNone},          // AttrName
    {0, kBlank, kNone, Eq},              // BeforeEq
    {10, '=', BeforeValue, kNone},       // Eq
    {0, kBlank, kNone, DqOpen},          // BeforeValue
    {0, '"', DqValue, SqOpen},           // DqOpen
    {11, kAny, DqClose, kNone},          // DqValue
    {8, '"', AfterValue, kNone},         // DqClose
    {0, '\'', SqValue, kNone},           // SqOpen
    {11, kAny, SqClose, kNone},          // SqValue
    {8, '\'', AfterValue2, kNone},       // SqClose
    {0, kBlank, AttrNameStart, TagSlash},  // AfterValue
    {0, kBlank, AttrNameStart, TagSlash},  // AfterValue2
    {0, '/', TagSlashClose, TagClose},   // TagSlash
    {2, '>', kNone, kNone},              // TagSlashClose
    {0, '>', kNone, kNone},              // TagClose
    {0, '/', EndNameStart, PrologMark},  // EndTagSlash
    {12, kLetter, EndName, kNone},       // EndNameStart
    {13, kAny, EndBlanks, kNone},        // EndName
    {0, kBlank, kNone, EndClose},        // EndBlanks
    {2, '>', kNone, kNone},              // EndClose
    {0, '?', PrologBody, CommentMark},   // PrologMark
    {0, kAny, PrologClose, kNone},       // PrologBody
    {0, '>', kNone, kNone},              // PrologClose
    {0, '!', CommentBody, kNone},        // CommentMark
    {0, kAny, Dash1, kNone},             // CommentBody
    {0, '-', Dash2, kNone},              // Dash1
    {0, '-', CommentClose, CommentBody}, // Dash2
    {0, '>', kNone, CommentBody},        // CommentClose
};

// ASCII only, whatever the locale. It tests just the first character of a name: <a_1> is accepted,
// while <_a> has no transition and fails.
bool isLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The transition for c from node n: its action and the node it leads to (kNone ends a
// construct). False when there is none. The blank-seen flag carries across calls.
bool nextNode(int n, unsigned char c, bool& blankSeen, std::uint8_t& action, int& node)
{
    const TransitionNode& here = kGraph[n];
    switch (here.match) {
    case kAny:
        // Leaving comes before staying: in TagName a '>' reaches OpenClose through AfterName and
        // ends the name, while an 'x' finds no way out and is added to it.
        if (here.next != kNone && nextNode(here.next, c, blankSeen, action, node)) return true;
        action = here.action;
        node = n;
        return true;
    case kLetter:
        if (isLetter(c)) {
            action = here.action;
            node = here.next;
            return true;
        }
        break;
    case kBlank:
        if (isBlank(static_cast<char>(c))) {
            blankSeen = true;
            action = here.action;
            node = n;
            return true;
        } else {
            const bool seen = blankSeen;
            // Cleared before going on, so that one run of blanks counts for one gap only. The way
            // through next needs a blank: right behind the closing quote of b="1" a 'c' has no
            // transition, but after a space it starts the next attribute.
            blankSeen = false;
            if (seen && here.next != kNone && nextNode(here.next, c, blankSeen, action, node)) return true;
        }
        break;
    default:
        if (static_cast<unsigned char>(here.match) == c) {
            action = here.action;
            node = here.next;
            return true;
        }
        break;
    }
    return here.alternative != kNone && nextNode(here.alternative, c, blankSeen, action, node);
}

// A parser state is a node and the blank-seen flag: node * 2 + flag.
constexpr int kStateCount = kNodeCount * 2;
constexpr std::uint8_t kStartState = Text * 2;

// Every transition of the graph, worked out once for each state and character: entry
// state * 256 + character holds the action in the low byte and the next state above it.
struct Transitions {
    std::uint16_t steps[kStateCount * 256];
};

const Transitions& buildTransitions()
{
    auto* table = new Transitions;  // shared by all parsers for the rest of the process
    for (int state = 0; state < kStateCount; ++state) {
        for (int c = 0; c < 256; ++c) {
            bool blankSeen = (state & 1) != 0;
            std::uint8_t action = kNoTransition;
            int node = kNone;
            if (!nextNode(state / 2, static_cast<unsigned char>(c), blankSeen, action, node)) {
                action = kNoTransition;
                node = kNone;
            }
            // The end of a construct leads back to Text. A missing transition does too, but its
            // action makes step fail.
            const int to = node == kNone ? Text : node;
            // Example: '<' in state 0 has action 6 and leads to TagNameStart, node 6, with no
            // blank seen. The entry is 6 | 12 << 8 = 3078, which step splits again into action 6
            // and state 12.
            table->steps[state * 256 + c] = static_cast<std::uint16_t>(action | (to * 2 + (blankSeen ? 1 : 0)) << 8);
        }
    }
    return *table;
}

const Transitions& transitions()
{
    // The first parser pays for building the table and later ones share it; the language runs this
    // initialisation once even when several threads arrive together.
    static const Transitions& table = buildTransitions();
    return table;
}

template <class... Items>
void traceParseError(const Items&... items)
{
    QEL_TRACE(SERI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, items...);
}

}  // namespace

CXMLENVParser::CXMLENVParser()
    : m_input(new char[kBlockSize + 1]()), m_steps(transitions().steps), m_state(kStartState)
{
}

CXMLENVParser::~CXMLENVParser() = default;

void CXMLENVParser::setStopElement(const std::string& name)
{
    m_stopElement = name;
}

void CXMLENVParser::setSourceName(const std::string& name)
{
    m_sourceName = name;
}

// Leaves m_line alone: parseBlocks calls this after a failed parse, and getLine must still give
// the line of the error. The stop element, source name and element limit are settings and stay
// too. m_open and m_current point into the trees freed here, so they have to be cleared along with
// them.
void CXMLENVParser::reset()
{
    m_top.reset();
    m_stray.reset();
    m_open.clear();
    m_current = nullptr;
    m_hasPending = false;
    m_text.reset();
    m_state = kStartState;
    m_elements = 0;
}

[[gnu::always_inline]] inline bool CXMLENVParser::step(int position)
{
    const char c = m_input[position];
    // The cast keeps bytes from 0x80 up from becoming a negative index where char is signed.
    const std::uint16_t step = m_steps[m_state * 256 + static_cast<unsigned char>(c)];
    m_state = static_cast<std::uint8_t>(step >> 8);
    switch (step & 0xFF) {
    case kNothing:
        return true;
    case kOpenElement:
        // openElement has already traced its reason and fail adds the position. closeElement calls
        // fail itself, because its false can also mean the stop element.
        return openElement(c) || fail(position);
    case kCloseElement:
        return closeElement(position);
    case kTagNameChar:
    case kAttributeNameChar:
    case kAttributeValueChar:
    case kEndNameChar:
        m_text.append(c);
        return true;
    case kTagNameEnd:
        // Can come more than once for one name: in "<a >" at the blank and again at the '>'. By
        // then m_text is empty, so nothing more is appended.
        if (m_current != nullptr) m_text.flushInto(m_current->name());
        return true;
    case kTextChar:
        // Blanks are dropped only while m_text is empty, which it is again at the start of each
        // piece: "<a> x <b/> y </a>" gives a the text "x y ". Text outside the top element has no
        // m_current and is discarded.
        if (m_current != nullptr && (!isBlank(c) || !m_text.empty())) m_text.append(c);
        return true;
    case kTextEnd:
        if (m_current != nullptr) m_text.flushInto(m_current->text());
        return true;
    case kAttributeStart:
        if (!m_hasPending) {
            m_hasPending = true;
            m_pending = CXMLENVAttribute();
            m_text.reset();
            m_text.append(c);
        }
        return true;
    case kAttributeValueEnd:
        if (m_hasPending) {
            m_text.flushInto(m_pending.value());
            m_hasPending = false;
            if (!countElement()) return fail(position);
            if (m_current != nullptr) m_current->addAttribute(std::move(m_pending));
        }
        return true;
    case kAttributeNameEnd:
        if (m_hasPending) m_text.flushInto(m_pending.name());
        return true;
    case kEndNameStart:
        // The text before the end tag was flushed at its '<'; from here m_text holds the end name
        // until closeElement compares it.
        m_text.reset();
        m_text.append(c);
        return true;
    default:
        return fail(position);
    }
}

bool CXMLENVParser::parseChar(int position)
{
    return step(position);
}

template <class Fill>
CXMLENVElement* CXMLENVParser::parseBlocks(Fill fill)
{
    reset();
    m_line = 1;
    bool going = true;
    while (going) {
        // A short block does not end the input, only a count of 0 or less. m_state and m_text
        // carry over, so a tag may be split between two blocks.
        const int count = fill(m_input.get());
        if (count <= 0) break;
        for (int i = 0; i < count; ++i) {
            if (!step(i)) {
                going = false;
                break;
            }
            // Counted after the step, so a line break belongs to the line it ends and a failing
            // step leaves m_line on its own line.
            if (m_input[i] == '\n') ++m_line;
        }
    }
    if (!m_open.empty()) {
        traceParseError("CXMLENVParser::parse(). Error");
        // When a step failed, fail has already traced the location.
        if (going) traceLocation();  // the input ended inside an element
        reset();
        return nullptr;
    }
    return m_top.get();
}

CXMLENVElement* CXMLENVParser::parse(BTI::ITypedReader& reader)
{
    return parseBlocks([&reader](char* block) { return reader.readBytes(block, kBlockSize); });
}

CXMLENVElement* CXMLENVParser::parse(const MMU::CRcPtr<FSAI::IReader>& file)
{
    if (file.isNull()) {
        reset();
        return nullptr;
    }
    return parseBlocks([&file](char* block) { return file->read(block, kBlockSize); });
}

CXMLENVElement* CXMLENVParser::parse(const char* block, std::int32_t length)
{
    if (length < 1) {
        reset();
        return nullptr;
    }
    QEL_ASSERT(block != nullptr);
    std::int32_t done = 0;
    return parseBlocks([&](char* input) {
        // A length of 1200 gives blocks of 512, 512 and 176; the count of 0 after them ends the
        // loop in parseBlocks.
        const int count = static_cast<int>(std::min<std::int32_t>(kBlockSize, length - done));
        std::memcpy(input, block + done, static_cast<std::size_t>(count));
        done += count;
        return count;
    });
}

bool CXMLENVParser::countElement()
{
    // A limit of 0 skips the counting as well. With a limit of 3, <a b="1" c="2"/> just fits and
    // one more element or attribute fails.
    if (m_elementLimit == 0 || ++m_elements <= m_elementLimit) return true;
    traceParseError("CXMLENVParser: more than ", static_cast<std::uint32_t>(m_elementLimit),
               " elements and attributes: the document is refused");
    return false;
}

bool CXMLENVParser::openElement(char c)
{
    if (!countElement()) return false;
    CXMLENVElement* element;
    if (!m_top) {
        m_top = std::make_unique<CXMLENVElement>();
        element = m_top.get();
    } else if (m_open.empty()) {
        traceParseError("CXMLENVParser:: More than one Top-Element");
        m_stray = std::make_unique<CXMLENVElement>();
        // The first top element is closed by now and m_open is empty. Pushing the stray makes
        // parseBlocks take the parse as failed and free both trees.
        m_open.push_back(m_stray.get());
        return false;
    } else if (m_open.size() >= kMaxDepth) {
        traceParseError("CXMLENVParser: Elements nested deeper than ", std::int32_t(kMaxDepth), " levels");
        return false;
    } else {
        // m_open is not empty here, so m_current is valid. The parent owns the new child; m_open
        // holds plain pointers only.
        element = m_current->addChild(std::make_unique<CXMLENVElement>());
    }
    element->setLine(m_line);
    m_open.push_back(element);
    m_current = element;
    m_text.reset();
    m_text.append(c);
    return true;
}

bool CXMLENVParser::closeElement(int position)
{
    if (m_open.empty()) {
        traceParseError("CXMLENVParser: Unbalanced Elements");
        return fail(position);
    }
    bool matches = true;
    // Empty for a tag such as <a/>, whose name was flushed at the '/', so names are compared only
    // for a separate end tag.
    if (!m_text.empty()) {
        std::string endName;
        m_text.flushInto(endName);
        if (endName != m_current->getName()) {
            traceParseError("CXMLENVParser: Begin-End-Tag mismatch. Begin: ", UTIL::printable(m_current->getName()),
                       " End: ", UTIL::printable(endName));
            matches = false;
        }
    }
    if (matches && !m_stopElement.empty() && m_stopElement == m_current->getName()) {
        // Emptied so that parseBlocks returns the tree, although the outer elements never got
        // their end tags.
        m_open.clear();
        return false;  // the stop element ends the parse without a report
    }
    m_open.pop_back();
    m_current = m_open.empty() ? nullptr : m_open.back();
    m_text.reset();
    return matches || fail(position);
}

bool CXMLENVParser::fail(int position)
{
    // At position 511 this lands in the extra character that the constructor allocates beyond
    // kBlockSize. Elsewhere it overwrites the next input character, so the block cannot be
    // continued after a failure.
    m_input[position + 1] = '\0';
    if (SERI::traceChannel().isEnabled(TCSI::Level::Error)) {
        traceParseError("CXMLENVParser::parseChar(): Error at char: ", UTIL::printable(std::string(1, m_input[position])),
                   " in following traceback:");
        // Shows at most 201 characters, all from the current block: 311 to 511 for position 511, 0
        // to 50 for position 50.
        const int from = std::max(0, position - 200);
        traceParseError(UTIL::printable(std::string(m_input.get() + from, static_cast<std::size_t>(position + 1 - from))));
        traceLocation();
    }
    return false;
}

void CXMLENVParser::traceLocation()
{
    const std::int32_t line = m_line;
    if (m_sourceName.empty()) {
        traceParseError("CXMLENVParser: the error is in line ", line);
    } else {
        traceParseError("CXMLENVParser: the error is in ", UTIL::printable(m_sourceName), ", line ", line);
    }
}

}  // namespace SERI
