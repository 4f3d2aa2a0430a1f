#include "serialisation/SERI/CUtilities.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace SERI {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineLength = 76;

}  // namespace

void CUtilities::toBase64(const unsigned char* data, int length, std::string& out)
{
    QEL_ASSERT(data != nullptr);
    out.clear();
    int onLine = 0;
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
            if (value < 0) continue;
        }
        group = (group << 6) | static_cast<unsigned>(value);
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
        if (c == '\\') {
            if (!reader.hasMore()) break;
            reader.readChar(c);
        }
        out += c;
    }
    return reader.hasMore();
}

}  // namespace SERI
