/*
 * Turns bytes into Base64 text and back, copies files through the file-access factory, and scans
 * and writes the XML dialects one character at a time. Scanning is layered: skipBlanks and
 * readToken take characters from the reader, and readBeginTag, readAttributes and readObjectHeader
 * combine them into whole tags. Nothing is kept between calls except the position of the reader. A
 * failed scan may leave the reader further on, so a caller that wants to try something else notes
 * the position first and sets it back. On the writing side escapeText prepares element text that
 * unescapeText turns back.
 */
#include "serialisation/SERI/CUtilities.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/CTraceChannel.h"
#include "framework/UTIL/StringUtil.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/TextChars.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineLength = 76;
constexpr std::int32_t kCopyBlock = 4096;
// Largest decoded byte array a text may give.
constexpr int kMaxByteArray = 65534;
constexpr char kDelimiters[] = "<-/=>!?\"";

bool isDelimiter(char c)
{
    // strchr also finds the zero that ends the list, so a zero character has to be ruled out first
    // or it would count as a delimiter.
    return c != '\0' && std::strchr(kDelimiters, c) != nullptr;
}

char readOne(BTI::ITypedReader& reader)
{
    // Starts from zero so that the result is defined even when the reader stores nothing.
    char c = 0;
    reader.readChar(c);
    return c;
}

// Relies on every readOne having moved the position by one: count is the number of characters read
// since the place to return to.
void putBack(BTI::ITypedReader& reader, int count)
{
    reader.setCurrentPos(reader.getCurrentPos() - count);
}

// The size of the code picks the number of bytes, and each trailing byte carries six bits. 0xE9
// takes the second branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives 0xA9.
void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The character of a reference body such as "lt", "#60" or "#x3C"; 0 when it is none.
std::uint32_t referencedCharacter(const std::string& body)
{
    if (body == "lt") return '<';
    if (body == "gt") return '>';
    if (body == "amp") return '&';
    if (body == "quot") return '"';
    if (body == "apos") return '\'';
    // What is not one of the five names must be "#" and at least one more character; the size test
    // also guards the look at body[1].
    if (body.size() < 2 || body[0] != '#') return 0;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::size_t first = hex ? 2 : 1;
    if (first >= body.size()) return 0;
    std::uint32_t code = 0;
    for (std::size_t i = first; i < body.size(); ++i) {
        const char c = body[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = std::uint32_t(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = std::uint32_t(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = std::uint32_t(c - 'A' + 10);
        else return 0;
        code = code * (hex ? 16 : 10) + digit;
        // Tested after each digit, so code is at most 0x10FFFF before the next multiplication and
        // cannot overflow 32 bits, however many digits follow. Since 0 is also the failure answer,
        // "#0" counts as no reference.
        if (code > 0x10FFFF) return 0;
    }
    return code;
}

// Longest reference body we look for ("#x10FFFF").
constexpr std::size_t kMaxReference = 8;

}  // namespace

// Takes three bytes at a time as a 24-bit group and writes it as four characters of six bits each,
// so a full line of 76 characters stands for 57 bytes. The data pointer must be there even for
// length 0, which gives an empty text.
void CUtilities::toBase64(const unsigned char* data, int length, std::string& out)
{
    QEL_ASSERT(data != nullptr);
    out.clear();
    int onLine = 0;
    // The line break is written only when another character follows, so the text never ends in
    // one. The mask in here lets callers pass the shifted group with its higher bits still set.
    auto put = [&](unsigned bits) {
        if (onLine == kLineLength) {
            out += "\r\n";
            onLine = 0;
        }
        out += kAlphabet[bits & 0x3F];
        ++onLine;
    };
    int i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned group = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
        put(group >> 18);
        put(group >> 12);
        put(group >> 6);
        put(group);
    }
    // One or two bytes are left over and are padded with zero bits. The single byte 0x4D gives the
    // values 19 and 16, hence "TQ==". The padding bypasses put: onLine is a multiple of four
    // before the tail, so the four characters always fit on one line.
    const int rest = length - i;
    if (rest == 1) {
        const unsigned group = unsigned(data[i]) << 16;
        put(group >> 18);
        put(group >> 12);
        out += "==";
    } else if (rest == 2) {
        const unsigned group = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8);
        put(group >> 18);
        put(group >> 12);
        put(group >> 6);
        out += '=';
    }
}

short CUtilities::base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<short>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<short>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<short>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Padding is decoded as zero bits and its count is taken off the length at the end. "TQ==" gives
// the values 19, 16, 0, 0, hence the bytes 0x4D, 0, 0, and 3 - 2 leaves one byte.
int CUtilities::fromBase64(const std::string& text, unsigned char*& block)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    unsigned group = 0;
    int positions = 0;
    int padding = 0;
    for (char c : text) {
        short value;
        if (c == '=') {
            value = 0;
            ++padding;
        } else {
            value = base64Value(c);
            // Line breaks written by toBase64 are passed over here without disturbing the group
            // being collected.
            if (value < 0) continue;
        }
        group = (group << 6) | static_cast<unsigned>(value);
        // Bytes come out only for a full group of four; characters of an unfinished last group add
        // none.
        if (++positions == 4) {
            bytes += static_cast<char>((group >> 16) & 0xFF);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            positions = 0;
        }
    }
    // More padding than bytes (malformed text) yields an empty block, never a negative length.
    int length = static_cast<int>(bytes.size()) - padding;
    if (length < 0) length = 0;
    block = nullptr;
    if (length > 0) {
        block = new unsigned char[static_cast<std::size_t>(length)];
        for (int i = 0; i < length; ++i) block[i] = static_cast<unsigned char>(bytes[i]);
    }
    return length;
}

bool CUtilities::fromBase64(const std::string& text, BTI::CByteArray& value)
{
    unsigned char* block = nullptr;
    const int length = fromBase64(text, block);
    // The limit is tested before the cast below, which would otherwise cut the length to 16 bits.
    // On refusal the block is still ours and has to be released.
    if (length > kMaxByteArray) {
        delete[] block;
        return false;
    }
    value.assign(block, static_cast<std::uint16_t>(length));
    return true;
}

bool CUtilities::copyFile(const std::string& source, const std::string& target)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return false;
    std::unique_ptr<FSAI::IReader> reader(files->openReader(source));
    // The source is opened first, so a missing source returns before the target is touched.
    if (reader == nullptr || !reader->isGood()) return false;
    std::unique_ptr<FSAI::IWriter> writer(files->openWriter(target, true));
    if (writer == nullptr || !writer->isGood()) return false;
    // The size is the position at the end of the file; the reader must then go back to the start
    // before the first block. From here on every failure has to discard the writer.
    reader->seek(0, FSAI::kFromEnd);
    const std::int32_t size = reader->getPosition();
    if (size < 0 || !reader->seek(0, FSAI::kFromStart)) {
        writer->discard();
        return false;
    }
    char block[kCopyBlock];
    // A file of 10000 bytes goes in blocks of 4096, 4096 and 1808. An empty one skips the loop and
    // still reaches close, which gives an empty target.
    for (std::int32_t left = size; left > 0;) {
        const std::int32_t wanted = std::min<std::int32_t>(left, kCopyBlock);
        if (reader->read(block, wanted) < wanted) {
            // The target keeps what it held before.
            writer->discard();
            return false;
        }
        writer->write(block, wanted);
        left -= wanted;
    }
    // Closing puts the copy in place.
    return writer->close();
}

bool CUtilities::split(const std::string& text, const std::string& separator,
                       std::vector<std::string>& parts)
{
    // Tested before anything is appended, which is what leaves the list untouched when there is
    // nothing to split.
    if (separator.empty() || text.find(separator) == std::string::npos) return false;
    return UTIL::split(text, separator, parts);
}

bool CUtilities::endsWith(const char* text, const char* suffix)
{
    if (text == nullptr || suffix == nullptr) return false;
    const std::size_t length = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    // Without this test the pointer below would start before the text.
    if (length < suffixLength) return false;
    return equalIgnoringCase(std::string(text + length - suffixLength), suffix);
}

void CUtilities::toLower(std::string& text)
{
    UTIL::toLower(text);
}

void CUtilities::toUpper(std::string& text)
{
    UTIL::toUpper(text);
}

// The character returned has been consumed. When only white space is left, the last blank itself
// comes back, so a caller that cares has to test the result with isBlank.
char CUtilities::skipBlanks(BTI::ITypedReader& reader)
{
    char c = readOne(reader);
    while (reader.hasMore() && isBlank(c)) c = readOne(reader);
    return c;
}

// Consumes the matching characters and also the first one that differs; nothing is put back on
// failure.
bool CUtilities::expectString(const char* text, BTI::ITypedReader& reader)
{
    for (const char* p = text; *p != '\0'; ++p) {
        if (!reader.hasMore()) return false;
        if (readOne(reader) != *p) return false;
    }
    return true;
}

bool CUtilities::expectChar(char expected, BTI::ITypedReader& reader)
{
    if (!reader.hasMore()) return false;
    return readOne(reader) == expected;
}

// For SIZE="3" the first call gives "SIZE" and the second "=". A hyphen is a delimiter too, so
// "AB-C" takes three calls.
bool CUtilities::readToken(std::string& out, BTI::ITypedReader& reader)
{
    out.clear();
    if (!reader.hasMore()) return false;
    const char first = skipBlanks(reader);
    if (isBlank(first)) return false;  // only white space was left
    out += first;
    if (isDelimiter(first)) return true;
    while (reader.hasMore()) {
        const char c = readOne(reader);
        if (isDelimiter(c) || isBlank(c)) {
            // The character that ends the run belongs to the next token or is the blank before it,
            // so it must stay unread.
            putBack(reader, 1);
            break;
        }
        out += c;
    }
    // A token that ends the input counts: a final ">" without a line end still reads.
    return true;
}

// The first non-blank character is taken without a test; only the following ones can end the name.
// Input that stops inside the name is a failure, because a tag still needs its ">".
bool CUtilities::readTagName(std::string& out, BTI::ITypedReader& reader)
{
    out.assign(1, skipBlanks(reader));
    if (!reader.hasMore()) return false;
    for (;;) {
        if (!reader.hasMore()) return false;
        const char c = readOne(reader);
        if (isBlank(c) || c == '>' || c == '/') {
            putBack(reader, 1);
            return reader.hasMore();
        }
        out += c;
    }
}

bool CUtilities::readAttributeValue(std::string& out, BTI::ITypedReader& reader)
{
    char quote = 0;
    // Everything before the opening quote is dropped. The quote found decides which one closes the
    // value, so the other kind may stand inside it.
    while (reader.hasMore()) {
        const char c = readOne(reader);
        if (c == '"' || c == '\'') {
            quote = c;
            break;
        }
    }
    while (quote != 0 && reader.hasMore()) {
        const char c = readOne(reader);
        if (c == quote) break;
        out += c;
    }
    // A begin tag cannot end with its last value, so a value that uses up the input counts as a
    // failure.
    return reader.hasMore();
}

// Leading blanks are consumed in any case. Only a "<" without "!" after it is put back, so that
// readBeginTag finds it again; the other failures leave the reader where they stopped.
bool CUtilities::skipComment(BTI::ITypedReader& reader)
{
    if (skipBlanks(reader) != '<') return false;
    if (readOne(reader) != '!') {
        putBack(reader, 2);
        return false;
    }
    if (!expectString("--", reader)) return false;
    readOne(reader);
    for (;;) {
        if (!reader.hasMore()) return false;
        if (readOne(reader) != '-') continue;
        if (!reader.hasMore()) return false;
        if (readOne(reader) != '-') continue;
        // XML allows no "--" inside a comment, so two hyphens must be followed by ">". For "<!-- a
        // -- b -->" the scan stops after the first pair with a warning and false.
        if (readOne(reader) == '>' && reader.hasMore()) return true;
        break;
    }
    QEL_TRACE(SERI::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "-- not followed by >");
    QEL_TRACE(SERI::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "not a valid xml comment!!");
    return false;
}

bool CUtilities::readBeginTag(const std::string& name, CAttributeList& attributes, bool& empty,
                              BTI::ITypedReader& reader)
{
    attributes.clear();
    empty = false;
    // Takes any number of comments in a row. The call that ends the loop has also skipped the
    // blanks before the tag and put its "<" back.
    while (skipComment(reader)) {
    }
    if (!expectChar('<', reader)) return false;
    std::string tag;
    if (!readTagName(tag, reader)) return false;
    if (tag != name && !equalIgnoringCase(tag, name)) return false;
    return readAttributes(attributes, empty, reader);
}

// Starts right after the tag name and consumes the closing ">". From ID="7" version='2'/> it
// collects (ID, 7) and (VERSION, 2) and sets empty.
bool CUtilities::readAttributes(CAttributeList& attributes, bool& empty, BTI::ITypedReader& reader)
{
    attributes.clear();
    empty = false;
    if (!reader.hasMore()) return false;
    std::string token;
    for (;;) {
        if (!readToken(token, reader)) return false;
        if (token == "/") {
            if (!readToken(token, reader)) return false;
            if (token == ">") {
                empty = true;
                return true;
            }
            continue;
        }
        if (token == ">") return true;
        std::string name = token;
        // Upper case here lets callers look names up with one exact comparison, and makes "id" and
        // "ID" duplicates below.
        toUpper(name);
        if (!readToken(token, reader) || token != "=") return false;
        std::string value;
        if (!readAttributeValue(value, reader)) return false;
        // A name may stand only once in a tag; a second one fails the whole tag instead of
        // replacing the first value.
        const bool known = std::any_of(attributes.begin(), attributes.end(),
                                       [&](const auto& entry) { return entry.first == name; });
        if (known) return false;
        attributes.emplace_back(std::move(name), std::move(value));
        if (!reader.hasMore()) return true;
    }
}

int CUtilities::readObjectHeader(BTI::ITypedReader& reader)
{
    const char c = skipBlanks(reader);
    if (!reader.hasMore() || c != '<') return 0;
    // The character after "<" tells a prolog from a tag. A prolog is consumed up to its "?>"; for
    // a tag both characters go back so that readBeginTag sees it whole.
    if (readOne(reader) == '?') {
        while (reader.hasMore() && readOne(reader) != '?') {
        }
        if (!expectChar('>', reader)) return 0;
    } else {
        putBack(reader, 2);
    }
    // Noted after the prolog, so that answer 2 leaves the reader before the tag and not before the
    // prolog.
    const int position = reader.getCurrentPos();
    CAttributeList attributes;
    bool empty = false;
    if (readBeginTag("OBJECT", attributes, empty, reader)) return 1;
    reader.setCurrentPos(position);
    return 2;
}

// Counterpart of answer 1 of readObjectHeader. The name is compared exactly, and blanks may stand
// between it and the ">".
bool CUtilities::readObjectTrailer(BTI::ITypedReader& reader)
{
    if (skipBlanks(reader) != '<') return false;
    if (!expectChar('/', reader)) return false;
    std::string name;
    if (!readTagName(name, reader) || name != "OBJECT") return false;
    return skipBlanks(reader) == '>';
}

void CUtilities::writeText(const char* text, BTI::ITypedWriter& writer)
{
    // A null text writes nothing, so strlen is never reached with it.
    if (text != nullptr) writer.writeRaw(text, static_cast<int>(std::strlen(text)));
}

void CUtilities::writeNewLine(BTI::ITypedWriter& writer)
{
    writer.writeUChar(13);
    writer.writeUChar(10);
}

void CUtilities::writeAttribute(const char* name, std::int32_t value, BTI::ITypedWriter& writer)
{
    writeText(" ", writer);
    writeText(name, writer);
    writeText("=\"", writer);
    writer.writeLong(value);
    writeText("\"", writer);
}

// Adds no quotes itself, unlike writeAttribute: what stands after "=" is entirely what writeString
// of the writer puts there.
void CUtilities::writeStringAttribute(const char* name, const std::string& value,
                                      BTI::ITypedWriter& writer)
{
    writeText(" ", writer);
    writeText(name, writer);
    writer.writeUChar('=');
    writer.writeString(value);
}

void CUtilities::writeBeginTag(const char* name, BTI::ITypedWriter& writer)
{
    writeText("<", writer);
    writeText(name, writer);
    writeText(">", writer);
}

void CUtilities::writeEndTag(const char* name, BTI::ITypedWriter& writer)
{
    writeText("</", writer);
    writeText(name, writer);
    writeText(">", writer);
    writeNewLine(writer);
}

// " a<b" becomes "&#32;a&lt;b". Blanks after the first other character stay as they are, and a
// text of blanks only becomes references throughout.
std::string CUtilities::escapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool leading = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (leading && isBlank(c)) {
            out += "&#" + std::to_string(int(c)) + ';';
            continue;
        }
        leading = false;
        switch (c) {
        case '<': out += "&lt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        // XML parsers turn a bare carriage return into a line feed; as a reference it survives.
        case '\r': out += "&#13;"; break;
        case '>':
            // "]]>" may not stand in element text. The look back is at the source text, not at
            // out, and i >= 2 keeps it inside the text.
            if (i >= 2 && text[i - 1] == ']' && text[i - 2] == ']') out += "&gt;";
            else out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

std::string CUtilities::escapeMarkup(const std::string& text)
{
    // Without any of the three characters there is nothing to replace, and the text is returned as
    // it is.
    if (text.find_first_of("<&>") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') out += "&lt;";
        else if (c == '&') out += "&amp;";
        else if (c == '>' && i >= 2 && text[i - 1] == ']' && text[i - 2] == ']') out += "&gt;";
        else out += c;
    }
    return out;
}

void CUtilities::writeEscapedText(const std::string& text, BTI::ITypedWriter& writer)
{
    const std::string escaped = escapeText(text);
    writer.writeRaw(escaped.data(), static_cast<int>(escaped.size()));
}

// One pass from left to right; what was replaced is not looked at again, so "&amp;lt;" gives
// "&lt;" and not "<".
std::string CUtilities::unescapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const std::size_t end = text.find(';', i + 1);
            // The length limit keeps a stray "&" from being paired with a semicolon far behind it.
            // In "a & b;" the body " b" is short enough but names no character, so the "&" is
            // copied.
            if (end != std::string::npos && end - i - 1 <= kMaxReference) {
                const std::uint32_t code = referencedCharacter(text.substr(i + 1, end - i - 1));
                if (code != 0) {
                    appendUtf8(out, code);
                    // Stands on the semicolon; the loop's own step then moves past it.
                    i = end;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

// Counterpart of readQuotedString. The writer is asked before every character, so writing stops at
// the first failure and the closing quote is then left out.
bool CUtilities::writeQuotedString(const std::string& text, BTI::ITypedWriter& writer)
{
    if (!writer.isOK()) return false;
    writer.writeUChar('"');
    for (char c : text) {
        if (!writer.isOK()) break;
        if (c == '"' || c == '\\') writer.writeUChar('\\');
        writer.writeUChar(static_cast<unsigned char>(c));
    }
    if (writer.isOK()) writer.writeUChar('"');
    return writer.isOK();
}

// The value is appended, so the caller passes an empty string unless it wants to extend one. The
// result tells whether input is left after the string.
bool CUtilities::readQuotedString(std::string& out, BTI::ITypedReader& reader)
{
    char c = 0;
    while (reader.hasMore()) {
        reader.readChar(c);
        if (c == '"') break;
    }
    while (reader.hasMore()) {
        reader.readChar(c);
        if (c == '"') break;
        // The character after a backslash is taken without a test, which keeps an escaped quote
        // from ending the string.
        if (c == '\\') {
            if (!reader.hasMore()) break;
            reader.readChar(c);
        }
        out += c;
    }
    return reader.hasMore();
}

}  // namespace SERI
