// A symbolic reference of a screen description: a model, an action or a wiring step written
// as a word with arguments, such as
//
//     param(54)    card(menuDeck, 2)    sendMsg(CMsgVFMVirtualFunction, '<FunctionId>39</FunctionId> ')
//     select(local(page), 1)    fader(0, 300, 0, 1, 400, 2)
//
// An argument is a number, a quoted text ('...' or "..."), a word (a widget id, a NAME) or a
// reference itself. The vocabulary (ScreenVocabulary.h) says what each word means and which
// arguments it takes. CScreenScanner reads the small notations of the engine (attributes,
// references, looks) with the C locale's number syntax.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace UICZorva::screens {

class CRef {
public:
    enum class Type : std::uint8_t { Word, Call, Number, Text };

    Type type = Type::Word;
    // The word (Word, Call), the quoted text without its quotes (Text), the number as written.
    std::string text;
    double number = 0.0;
    std::vector<CRef> args;

    bool isNumber() const { return type == Type::Number; }
    bool isText() const { return type == Type::Text; }
    // A word with or without an argument list.
    bool isNamed() const { return type == Type::Word || type == Type::Call; }
    std::int32_t toInt() const { return static_cast<std::int32_t>(number); }
    bool isInteger() const;
    // The reference as it would be written (numbers as written, texts in single quotes).
    std::string format() const;
};

// Reads one reference that fills the whole text; on a failure the message says why.
bool parseRef(std::string_view text, CRef& ref, std::string& error);

class CScreenScanner {
public:
    explicit CScreenScanner(std::string_view text) : m_text(text) {}

    void skipSpace();
    bool atEnd();
    // The next character after blanks, 0 at the end.
    char peek();
    // Takes the character when it comes next (after blanks).
    bool take(char c);
    // Takes the word when it comes next as a whole word.
    bool takeWord(std::string_view word);
    // Letters, digits, '_', '-', '.', '$'.
    bool word(std::string& out);
    // A signed decimal number (integer or with a fraction).
    bool number(double& out);
    bool integer(std::int32_t& out);
    // A text in single or double quotes (a backslash takes the next character as it is).
    bool quoted(std::string& out);
    bool ref(CRef& out, std::string& error);
    std::size_t position() const { return m_pos; }
    std::string_view rest() const { return m_text.substr(m_pos); }

    static bool isWordChar(char c);

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace UICZorva::screens
