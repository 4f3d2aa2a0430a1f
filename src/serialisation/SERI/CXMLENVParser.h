// Parser of the XML subset of the system's configuration files and scripts: begin, end
// and empty tags, XML attributes in double or single quotes, text (a double-quoted stretch
// may hold "<"), prologs and comments (skipped). It turns the text into a tree of
// CXMLENVElement nodes, checks that tags balance and match and that there is one top
// element, and reports the position of an error with the text before it (bytes outside
// printable ASCII escaped) and its line on the "SERI" channel. Characters are taken one at a time through a small transition graph that all
// parsers share.
//
//     CXMLENVParser parser;
//     if (CXMLENVElement* top = parser.parse(text, length)) { ... top->findChild(...) ... }
//
// The tree belongs to the parser and lives until the next parse or the parser's end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "serialisation/SERI/CXMLENVElement.h"

namespace BTI {
class ITypedReader;
}

namespace FSAI {
class IReader;
}

namespace SERI {

class CXMLENVParser {
public:
    // Input is processed in blocks of this many characters.
    static constexpr int kBlockSize = 512;
    // Deeper documents are refused: every reader of the tree stays far from the stack's end.
    static constexpr std::size_t kMaxDepth = 1000;

    CXMLENVParser();
    ~CXMLENVParser();
    CXMLENVParser(const CXMLENVParser&) = delete;
    CXMLENVParser& operator=(const CXMLENVParser&) = delete;

    // Parsing ends quietly right after the end tag of the element of this name (exact
    // match); the tree then holds everything before it.
    void setStopElement(const std::string& name);
    // The file (or other source) the input comes from, named with the line of an error.
    void setSourceName(const std::string& name);
    // A document with more elements and XML attributes together is refused, as an error at
    // the one past the limit; 0 (the default) sets no limit.
    void setElementLimit(std::size_t limit) { m_elementLimit = limit; }

    // Each form frees the previous tree and answers the new top element, or none when the
    // input holds no element or does not parse.
    // Blocks through readBytes until the reader delivers nothing more.
    CXMLENVElement* parse(BTI::ITypedReader& reader);
    // Blocks read from a file until it delivers nothing more; none at once without a file.
    CXMLENVElement* parse(const MMU::CRcPtr<FSAI::IReader>& file);
    // A character block of the given length; none at once for a length below 1.
    CXMLENVElement* parse(const char* block, std::int32_t length);

    // One step on the character at that position of the input block; false on an error
    // (reported) or at the end of the stop element.
    bool parseChar(int position);

    // The line (from 1) that the last parse reached: after a failed parse, the line of the
    // error.
    std::int32_t getLine() const { return m_line; }

private:
    // Text accumulator: characters collect in a block before they go to a string.
    class CAccumulator {
    public:
        void append(char c)
        {
            if (m_fill == kBlockSize) {
                m_string.append(m_block, kBlockSize);
                m_fill = 0;
            }
            m_block[m_fill++] = c;
        }
        bool empty() const { return m_fill == 0 && m_string.empty(); }
        void flushInto(std::string& target)
        {
            if (!m_string.empty()) target.append(m_string);
            target.append(m_block, static_cast<std::size_t>(m_fill));
            reset();
        }
        void reset()
        {
            m_string.clear();
            m_fill = 0;
        }

    private:
        std::string m_string;
        char m_block[kBlockSize];
        int m_fill = 0;
    };

    template <class Fill>
    CXMLENVElement* parseBlocks(Fill fill);
    bool step(int position);
    void reset();
    bool openElement(char c);
    // Counts one element or attribute against the limit; false (reported) past it.
    bool countElement();
    bool closeElement(int position);
    bool fail(int position);
    // Where the error at the current character lies: the source and the line it reached.
    void traceLocation();

    std::unique_ptr<char[]> m_input;
    std::string m_stopElement;
    std::string m_sourceName;
    // The shared transition table; the state is a node of the graph and the blank-seen
    // flag, as one index into it.
    const std::uint16_t* m_steps;
    std::uint8_t m_state;
    CAccumulator m_text;
    CXMLENVAttribute m_pending;
    bool m_hasPending = false;
    CXMLENVElement* m_current = nullptr;
    std::unique_ptr<CXMLENVElement> m_top;
    // A second top element, kept only until the failed parse is cleaned up.
    std::unique_ptr<CXMLENVElement> m_stray;
    std::vector<CXMLENVElement*> m_open;
    std::int32_t m_line = 1;
    std::size_t m_elementLimit = 0;
    std::size_t m_elements = 0;
};

}  // namespace SERI
