// Free functions shared by the serialisation streamers: Base64 of byte blocks, a file
// copy, string helpers, and the character-level scanning and writing primitives of the
// XML dialects (tags, tokens, XML attributes, quoted strings, comments, escaped text).
// Readers and writers are the typed streams; the scanning functions move the reader back
// by setCurrentPos where they put a character back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace BTI {
class CByteArray;
class ITypedReader;
class ITypedWriter;
}  // namespace BTI

namespace SERI {

class CUtilities {
public:
    // XML attributes of a begin tag in document order: (name upper-cased, value).
    using CAttributeList = std::vector<std::pair<std::string, std::string>>;

    // Standard alphabet with "=" padding; CR LF before a character once 76 stand on a line.
    static void toBase64(const unsigned char* data, int length, std::string& out);
    // Decodes, skipping every character outside the alphabet. The block (allocated with
    // new[], owned by the caller; none for length 0) receives the decoded bytes.
    static int fromBase64(const std::string& text, unsigned char*& block);
    // Decodes as above into the array; false, the array left as it was, when the text gives
    // more than 65534 bytes.
    static bool fromBase64(const std::string& text, BTI::CByteArray& value);
    // 0 to 63, or -1 for a character outside the alphabet.
    static short base64Value(char c);

    // Copies the file in blocks of 4096 bytes through the file-access factory (paths below
    // the data root); the target is written anew and replaced only by a complete copy.
    // False without a factory, when a file cannot be opened or a block reads or writes
    // short.
    static bool copyFile(const std::string& source, const std::string& target);
    // Appends the parts between separators (possibly empty; a trailing empty part is
    // dropped). False, list untouched, when the separator does not occur; otherwise
    // whether the list now holds more than one entry.
    static bool split(const std::string& text, const std::string& separator,
                      std::vector<std::string>& parts);
    // Case-insensitive suffix test; false for a null text or suffix.
    static bool endsWith(const char* text, const char* suffix);
    static void toLower(std::string& text);
    static void toUpper(std::string& text);

    // Reading. Each takes the reader last.
    // The first character that is not white space (a zero character at the end).
    static char skipBlanks(BTI::ITypedReader& reader);
    static bool expectString(const char* text, BTI::ITypedReader& reader);
    static bool expectChar(char expected, BTI::ITypedReader& reader);
    // One delimiter (< - / = > ! ? ") or a run of other non-blank characters. True when a
    // token was read, also when it ends the input.
    static bool readToken(std::string& out, BTI::ITypedReader& reader);
    // Characters up to white space, ">" or "/" (which is put back).
    static bool readTagName(std::string& out, BTI::ITypedReader& reader);
    // Skips up to and including the first double quote, then collects up to the closing
    // one; a backslash makes the next character an ordinary one. Ends at the end of input.
    static bool readQuotedString(std::string& out, BTI::ITypedReader& reader);
    // A value in double or single quotes, no escapes; appended to out.
    static bool readAttributeValue(std::string& out, BTI::ITypedReader& reader);
    // True when one well-formed comment was skipped; puts a "<" that starts no comment back.
    static bool skipComment(BTI::ITypedReader& reader);
    // Skips comments, then reads "<", the tag name (exact, or ignoring case when of equal
    // length) and the XML attributes up to ">" or "/>".
    static bool readBeginTag(const std::string& name, CAttributeList& attributes, bool& empty,
                             BTI::ITypedReader& reader);
    static bool readAttributes(CAttributeList& attributes, bool& empty, BTI::ITypedReader& reader);
    // 0 no begin tag, 1 the script wrapper <OBJECT ...> was read, 2 another begin tag
    // follows (the reader stands before it). A prolog is skipped first.
    static int readObjectHeader(BTI::ITypedReader& reader);
    // True when </OBJECT> follows.
    static bool readObjectTrailer(BTI::ITypedReader& reader);

    // Writing. Each takes the writer last; results are not checked unless said.
    static void writeText(const char* text, BTI::ITypedWriter& writer);
    static void writeNewLine(BTI::ITypedWriter& writer);
    // ' name="' then the value through writeLong, then '"'.
    static void writeAttribute(const char* name, std::int32_t value, BTI::ITypedWriter& writer);
    // ' name=' then the value through writeString.
    static void writeStringAttribute(const char* name, const std::string& value,
                                     BTI::ITypedWriter& writer);
    // Writes the text in double quotes, a backslash before each double quote and
    // backslash, one character at a time through writeUChar.
    static bool writeQuotedString(const std::string& text, BTI::ITypedWriter& writer);
    // "<name>", no line end.
    static void writeBeginTag(const char* name, BTI::ITypedWriter& writer);
    // "</name>" and CR LF.
    static void writeEndTag(const char* name, BTI::ITypedWriter& writer);

    // Element text that any XML parser, and ours, reads back unchanged: "<", "&" and
    // '"' become entities, carriage returns and leading white space character references
    // (our parser drops leading white space of a text), ">" after "]]" "&gt;".
    static std::string escapeText(const std::string& text);
    // The least escaping that keeps a text well-formed inside an element: "<" and "&"
    // become entities, ">" after "]]" "&gt;"; everything else stays as it is.
    static std::string escapeMarkup(const std::string& text);
    static void writeEscapedText(const std::string& text, BTI::ITypedWriter& writer);
    // Replaces the five predefined entities and decimal or hexadecimal character
    // references (UTF-8 above 127); anything else that starts with "&" stays as it is.
    static std::string unescapeText(const std::string& text);
};

}  // namespace SERI
