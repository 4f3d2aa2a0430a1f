// Free functions shared by the serialisation streamers: Base64 of byte blocks and the
// quoted-string form of the text streams.
#pragma once

#include <string>

namespace BTI {
class ITypedReader;
class ITypedWriter;
}  // namespace BTI

namespace SERI {

class CUtilities {
public:
    // Standard alphabet with "=" padding; CR LF before a character once 76 stand on a line.
    static void toBase64(const unsigned char* data, int length, std::string& out);
    // Decodes, skipping every character outside the alphabet. The block (allocated with
    // new[], owned by the caller; none for length 0) receives the decoded bytes.
    static int fromBase64(const std::string& text, unsigned char*& block);
    // 0 to 63, or -1 for a character outside the alphabet.
    static short base64Value(char c);

    // Writes the text in double quotes, a backslash before each double quote and
    // backslash, one character at a time through writeUChar.
    static bool writeQuotedString(const std::string& text, BTI::ITypedWriter& writer);
    // Skips up to and including the first double quote, then collects up to the closing
    // one; a backslash makes the next character an ordinary one. Ends at the end of input.
    static bool readQuotedString(std::string& out, BTI::ITypedReader& reader);
};

}  // namespace SERI
