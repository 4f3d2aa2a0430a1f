/*
 * Turns the text of a reference into a CRef tree and writes a tree back as text. The scanner is
 * one cursor over a view it does not own, so the text must outlive it, and blanks are skipped
 * before a token is read. CScreenScanner::ref calls itself for the arguments of a call, and
 * parseRef adds the rule that nothing but blanks may follow. The output of a read that returned
 * false may be partly filled.
 */
#include "ui/UICZorva/screens/ScreenRef.h"

#include <charconv>
#include <cmath>

namespace UICZorva::screens {

// The 2e9 limit lies inside the range of int32 (2147483647), so toInt can cast a number accepted
// here. 3.0 counts as an integer, 2.5 does not.
bool CRef::isInteger() const
{
    return type == Type::Number && std::fabs(number) < 2e9 && number == std::trunc(number);
}

// Quotes and backslashes are escaped, so quoted reads the same text back: it's becomes 'it\'s'. A
// call without arguments keeps its parentheses.
std::string CRef::format() const
{
    switch (type) {
    case Type::Text: {
        std::string out = "'";
        for (char c : text) {
            if (c == '\'' || c == '\\') out += '\\';
            out += c;
        }
        return out + "'";
    }
    case Type::Number:
    case Type::Word: return text;
    case Type::Call: break;
    }
    std::string out = text + "(";
    for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i].format();
    return out + ")";
}

bool parseRef(std::string_view text, CRef& ref, std::string& error)
{
    CScreenScanner scanner(text);
    if (!scanner.ref(ref, error)) return false;
    if (!scanner.atEnd()) {
        error = "unexpected '" + std::string(scanner.rest()) + "'";
        return false;
    }
    return true;
}

bool CScreenScanner::isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
           c == '$';
}

void CScreenScanner::skipSpace()
{
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n')) ++m_pos;
}

bool CScreenScanner::atEnd()
{
    skipSpace();
    return m_pos >= m_text.size();
}

char CScreenScanner::peek()
{
    skipSpace();
    return m_pos < m_text.size() ? m_text[m_pos] : '\0';
}

bool CScreenScanner::take(char c)
{
    // peek answers '\0' at the end, so without the second test take('\0') would match there and
    // move the position past the text.
    if (peek() != c || c == '\0') return false;
    ++m_pos;
    return true;
}

bool CScreenScanner::takeWord(std::string_view word)
{
    skipSpace();
    if (m_text.substr(m_pos, word.size()) != word) return false;
    const std::size_t end = m_pos + word.size();
    // The word must end here: "param" is not taken from "param2" or "param.x".
    if (end < m_text.size() && isWordChar(m_text[end])) return false;
    m_pos = end;
    return true;
}

bool CScreenScanner::word(std::string& out)
{
    skipSpace();
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && isWordChar(m_text[m_pos])) ++m_pos;
    out.assign(m_text.substr(start, m_pos - start));
    return m_pos > start;
}

// Takes an optional sign, then digits and dots, with no exponent. from_chars must use up the whole
// run, so "1.2.3" is refused as it stops at the second dot. The position moves only on success.
bool CScreenScanner::number(double& out)
{
    skipSpace();
    std::size_t end = m_pos;
    if (end < m_text.size() && (m_text[end] == '-' || m_text[end] == '+')) ++end;
    const std::size_t digits = end;
    while (end < m_text.size() && ((m_text[end] >= '0' && m_text[end] <= '9') || m_text[end] == '.')) ++end;
    if (end == digits) return false;
    // from_chars takes no leading '+'.
    const std::size_t from = m_text[m_pos] == '+' ? m_pos + 1 : m_pos;
    const auto [ptr, ec] = std::from_chars(m_text.data() + from, m_text.data() + end, out);
    if (ec != std::errc() || ptr != m_text.data() + end) return false;
    m_pos = end;
    return true;
}

bool CScreenScanner::integer(std::int32_t& out)
{
    // number has already moved on when the value turns out to be 2.5 or too large, so the start is
    // kept to go back to.
    const std::size_t start = m_pos;
    double value = 0.0;
    if (!number(value) || value != std::trunc(value) || std::fabs(value) > 2e9) {
        m_pos = start;
        return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
}

bool CScreenScanner::quoted(std::string& out)
{
    const char quote = peek();
    if (quote != '\'' && quote != '"') return false;
    const std::size_t start = m_pos;
    ++m_pos;
    out.clear();
    while (m_pos < m_text.size() && m_text[m_pos] != quote) {
        // A backslash that is the last character stands for itself; the loop then ends without a
        // closing quote and the read fails.
        if (m_text[m_pos] == '\\' && m_pos + 1 < m_text.size()) ++m_pos;
        out += m_text[m_pos++];
    }
    if (m_pos >= m_text.size()) {
        m_pos = start;
        return false;
    }
    ++m_pos;
    return true;
}

bool CScreenScanner::ref(CRef& out, std::string& error)
{
    out = CRef();
    const char c = peek();
    if (c == '\'' || c == '"') {
        out.type = CRef::Type::Text;
        if (quoted(out.text)) return true;
        error = "a text without its closing quote";
        return false;
    }
    const std::size_t start = m_pos;
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
        if (number(out.number)) {
            out.type = CRef::Type::Number;
            out.text.assign(m_text.substr(start, m_pos - start));
            if (m_pos >= m_text.size() || !isWordChar(m_text[m_pos])) return true;
        }
        m_pos = start;
    }
    if (!word(out.text)) {
        error = m_pos < m_text.size() ? "unexpected '" + std::string(rest()) + "'" : "a reference is missing";
        return false;
    }
    // take skips blanks, so "param (54)" is a call as well.
    if (!take('(')) return true;
    out.type = CRef::Type::Call;
    // An empty list is accepted only here. After a comma a reference must follow, so
    // "card(menuDeck,)" fails at the ')'.
    if (take(')')) return true;
    for (;;) {
        CRef arg;
        if (!ref(arg, error)) return false;
        out.args.push_back(std::move(arg));
        if (take(')')) return true;
        if (!take(',')) {
            error = "',' or ')' expected in " + out.text + "(...)";
            return false;
        }
    }
}

}  // namespace UICZorva::screens
