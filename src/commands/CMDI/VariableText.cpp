/*
 * Splits a text into pieces in one of two ways, chosen by whether it contains an apostrophe. The
 * flag quoted is returned with the pieces because callers space their output by it.
 */
#include "commands/CMDI/VariableText.h"

namespace CMDI {

namespace {

void splitWords(const std::string& text, std::vector<std::string>& words)
{
    // An empty text yields one empty word, while a text of blanks alone yields none.
    if (text.empty()) {
        words.emplace_back();
        return;
    }
    std::size_t position = 0;
    while (position != std::string::npos) {
        const std::size_t blank = text.find(' ', position);
        const std::size_t end = blank == std::string::npos ? text.size() : blank;
        if (end != position) words.push_back(text.substr(position, end - position));
        position = text.find_first_not_of(' ', end);
    }
}

void splitQuoted(const std::string& text, std::vector<std::string>& pieces)
{
    std::size_t position = 0;
    for (;;) {
        const std::size_t open = text.find('\'', position);
        if (open == std::string::npos) {
            // The rest is stored even when empty: n='x' gives "n=", "x" and "".
            pieces.push_back(text.substr(position));
            return;
        }
        // Blanks outside the apostrophes stay in the piece, so a variable name there must touch
        // them to be found.
        if (open != position) pieces.push_back(text.substr(position, open - position));
        const std::size_t close = text.find('\'', open + 1);
        if (close == std::string::npos) return;
        pieces.push_back(text.substr(open + 1, close - open - 1));
        position = close + 1;
    }
}

}  // namespace

CVariableText CVariableText::split(const std::string& text)
{
    CVariableText result;
    result.quoted = text.find('\'') != std::string::npos;
    if (result.quoted) {
        splitQuoted(text, result.pieces);
    } else {
        splitWords(text, result.pieces);
    }
    return result;
}

}  // namespace CMDI
