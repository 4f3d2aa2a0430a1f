/*
 * Stores named keys with typed values in one text file, which is read again for each access and
 * rewritten whole for each change. Lookups and writes take the lock, get the contents through
 * contents() and match names ignoring case; a change ends in save(). While a batch is open, they
 * work on one copy in memory instead, whichever thread calls, and the file is written when the
 * last open batch ends, if something changed.
 */
#include "platform/Registry.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <vector>

// File form, one item a line (a subset of the usual registry export form):
//   [Software\Halvorn\Qel\PFGWin32]
//   "DisplayItems"=dword:00000000
//   "Title"="text with \" and \\ escaped"
//   "Value"=hex:00,00,00,00,00,00,f0,3f
// Lines that do not have this form are skipped.

namespace host {

// One named value; kind says which of number, text and bytes counts, and the others keep their
// defaults.
struct Registry::Value {
    std::string name;
    Kind kind = Kind::Number;
    std::uint32_t number = 0;
    std::string text;
    std::vector<std::uint8_t> bytes;
};

struct Registry::Contents {
    struct Key {
        std::string name;
        std::vector<Value> values;
    };
    // In file order, which writing preserves. Adding a key may move the others, so pointers and
    // references to keys do not outlast it.
    std::vector<Key> keys;

    Key* findKey(std::string_view name);
    const Key* findKey(std::string_view name) const { return const_cast<Contents*>(this)->findKey(name); }
    Key& key(std::string_view name);
};

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal gets no end for b. The casts keep tolower
    // defined for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Line breaks are escaped because the file is read line by line; a raw one would split the value
// in two.
std::string quotedText(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out + '"';
}

// Reads a quoted text at the start of the line; the position after it, or npos.
std::size_t unquote(std::string_view line, std::string& text)
{
    if (line.empty() || line[0] != '"') return std::string_view::npos;
    text.clear();
    for (std::size_t i = 1; i < line.size(); ++i) {
        const char c = line[i];
        // For the line "ab"=... this answers 4, the index of the equals sign.
        if (c == '"') return i + 1;
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash at the very end leaves the text unterminated, which counts as unreadable.
        if (++i == line.size()) break;
        switch (line[i]) {
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        // Covers \" and \\, and takes any other escaped character as itself.
        default: text += line[i];
        }
    }
    return std::string_view::npos;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool parseHex(std::string_view digits, std::uint32_t& number)
{
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
    // The whole text must be used up, so 1g fails although from_chars would accept its 1.
    return !digits.empty() && r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

// Bytes as two hex digits each, separated by commas; none for an empty row.
bool parseBytes(std::string_view text, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::uint32_t byte = 0;
        const std::string_view digits = text.substr(0, comma);
        if (digits.size() != 2 || !parseHex(digits, byte)) return false;
        bytes.push_back(static_cast<std::uint8_t>(byte));
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
        // A comma must be followed by another byte: 00,3f is read, 00, is refused.
        if (text.empty()) return false;
    }
    return true;
}

}  // namespace

// A value line: "name"=dword:hex, "name"=hex:bytes or "name"="text".
bool Registry::parseValue(std::string_view line, Value& value)
{
    const std::size_t end = unquote(line, value.name);
    // The equals sign must follow the closing quote directly, without a space.
    if (end == std::string_view::npos || end >= line.size() || line[end] != '=') return false;
    std::string_view rest = line.substr(end + 1);
    constexpr std::string_view dword = "dword:";
    constexpr std::string_view hex = "hex:";
    if (rest.substr(0, dword.size()) == dword) {
        rest.remove_prefix(dword.size());
        value.kind = Kind::Number;
        // Eight digits at most keep the number within 32 bits; fewer will do, so dword:1f is 31.
        return rest.size() <= 8 && parseHex(rest, value.number);
    }
    if (rest.substr(0, hex.size()) == hex) {
        value.kind = Kind::Bytes;
        return parseBytes(rest.substr(hex.size()), value.bytes);
    }
    value.kind = Kind::Text;
    // The closing quote must be the last character. An unterminated text gives npos, which cannot
    // equal the size.
    return unquote(rest, value.text) == rest.size();
}

namespace {

std::filesystem::path homeFolder()
{
    const char* home = std::getenv("HOME");
    // An unset or empty HOME leads to the system's temporary folder.
    return home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
}

}  // namespace

Registry::Contents::Key* Registry::Contents::findKey(std::string_view name)
{
    for (Key& k : keys) {
        if (sameName(k.name, name)) return &k;
    }
    return nullptr;
}

// Finds the key or appends an empty one; the reference holds until another key is added.
Registry::Contents::Key& Registry::Contents::key(std::string_view name)
{
    if (Key* k = findKey(name)) return *k;
    keys.push_back(Key{std::string(name), {}});
    return keys.back();
}

Registry::Registry(std::filesystem::path file) : file_(std::move(file)) {}

Registry::~Registry() = default;

// Holds a batch open for its own lifetime, so the registry must outlive it.
Registry::Batch::Batch(Registry& registry) : m_registry(registry)
{
    m_registry.beginBatch();
}

Registry::Batch::~Batch()
{
    m_registry.endBatch();
}

void Registry::beginBatch()
{
    std::lock_guard lock(mutex_);
    // Batches nest by counting: the outermost one loads the file, inner ones join its copy.
    if (batches_++ == 0) {
        batch_ = std::make_unique<Contents>(load());
        batchChanged_ = false;
    }
}

void Registry::endBatch()
{
    std::lock_guard lock(mutex_);
    if (--batches_ != 0) return;
    // Moving the copy out leaves batch_ null, so later calls go to the file again.
    const std::unique_ptr<Contents> contents = std::move(batch_);
    if (batchChanged_) writeFile(*contents);
}

std::filesystem::path Registry::file() const
{
    std::lock_guard lock(mutex_);
    return file_;
}

// An open batch keeps its copy, which is then written to the new file when the batch ends.
void Registry::setFile(std::filesystem::path file)
{
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
}

// Answers the batch's copy, or fills the caller's scratch from the file and answers that. The
// caller holds the lock and keeps scratch alive as long as it uses the result.
Registry::Contents& Registry::contents(Contents& scratch) const
{
    if (batch_ != nullptr) return *batch_;
    scratch = load();
    return scratch;
}

std::size_t Registry::unreadableLines() const
{
    std::lock_guard lock(mutex_);
    std::size_t unreadable = 0;
    // Reads the file itself, even while a batch is open.
    load(&unreadable);
    return unreadable;
}

// Parses the file line by line; a file that cannot be opened gives empty contents. The caller
// holds the lock.
Registry::Contents Registry::load(std::size_t* unreadable) const
{
    Contents contents;
    std::ifstream in(file_, std::ios::binary);
    // Keys by their lower-case name: a file of many keys is read in one pass.
    std::unordered_map<std::string, std::size_t> keys;
    Contents::Key* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view l = trimmed(line);
        if (l.size() >= 2 && l.front() == '[' && l.back() == ']') {
            const std::string_view name = l.substr(1, l.size() - 2);
            // A header that appears twice, in whatever case, continues the first key. The map
            // holds indexes because growing the vector would leave pointers dangling.
            const auto [entry, added] = keys.try_emplace(lowerCase(name), contents.keys.size());
            if (added) contents.keys.push_back(Contents::Key{std::string(name), {}});
            current = &contents.keys[entry->second];
            continue;
        }
        Value value;
        // A value before the first header belongs to no key and is skipped too. Blank lines are
        // not counted as unreadable. Skipped lines are not kept, so the next write drops them from
        // the file.
        if (current == nullptr || !parseValue(l, value)) {
            if (unreadable != nullptr && !l.empty()) ++*unreadable;
            continue;
        }
        // Of two values with the same name the later one wins, in the place of the earlier.
        auto same = std::find_if(current->values.begin(), current->values.end(),
                                 [&](const Value& v) { return sameName(v.name, value.name); });
        if (same != current->values.end()) {
            *same = std::move(value);
        } else {
            current->values.push_back(std::move(value));
        }
    }
    return contents;
}

// In a batch the caller has already changed the batch's own copy, so noting the change is enough.
bool Registry::save(const Contents& contents)
{
    if (batch_ == nullptr) return writeFile(contents);
    batchChanged_ = true;
    return true;
}

bool Registry::writeFile(const Contents& contents) const
{
    std::ostringstream out;
    for (const Contents::Key& k : contents.keys) {
        out << '[' << k.name << "]\n";
        for (const Value& v : k.values) {
            out << quotedText(v.name) << '=';
            if (v.kind == Kind::Number) {
                // Eight digits and the closing zero.
                char hex[9];
                std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(v.number));
                out << "dword:" << hex << '\n';
            } else if (v.kind == Kind::Bytes) {
                out << "hex:";
                for (std::size_t i = 0; i < v.bytes.size(); ++i) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(v.bytes[i]));
                    out << (i == 0 ? "" : ",") << hex;
                }
                out << '\n';
            } else {
                out << quotedText(v.text) << '\n';
            }
        }
    }
    std::error_code ec;
    // An error here is not looked at, because opening the temporary file then fails and reports
    // it.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    // The temporary file lies beside the real one, so the rename stays within one file system and
    // replaces the old file in one step. The process id keeps two processes from writing to the
    // same temporary file.
    std::filesystem::path temporary = file_;
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        // The flush brings out a write error, such as a full disk, while the old file is still in
        // place.
        if (!(file << out.str()) || !file.flush()) {
            file.close();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, file_, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

bool Registry::createKey(std::string_view key)
{
    if (key.empty()) return false;
    std::lock_guard lock(mutex_);
    Contents scratch;
    Contents& contents = this->contents(scratch);
    // A key that exists already needs no write.
    if (contents.findKey(key) && (batch_ != nullptr || std::filesystem::exists(file_))) return true;
    contents.key(key);
    return save(contents);
}

bool Registry::hasKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    Contents scratch;
    return contents(scratch).findKey(key) != nullptr;
}

// Answers a copy, which stays valid after the lock is released. A value of another kind counts as
// absent; nothing is converted.
std::optional<Registry::Value> Registry::read(std::string_view key, std::string_view name, Kind kind) const
{
    std::lock_guard lock(mutex_);
    Contents scratch;
    if (const Contents::Key* k = contents(scratch).findKey(key)) {
        for (const Value& v : k->values) {
            if (sameName(v.name, name) && v.kind == kind) return v;
        }
    }
    return std::nullopt;
}

// Creates the key if needed, and replaces a value of the same name even when its kind differs.
bool Registry::write(std::string_view key, Value value)
{
    if (key.empty()) return false;
    std::lock_guard lock(mutex_);
    Contents scratch;
    Contents& contents = this->contents(scratch);
    Contents::Key& k = contents.key(key);
    auto it = std::find_if(k.values.begin(), k.values.end(), [&](const Value& v) { return sameName(v.name, value.name); });
    if (it == k.values.end()) {
        k.values.push_back(std::move(value));
    } else {
        // The stored name keeps its case.
        value.name = std::move(it->name);
        *it = std::move(value);
    }
    return save(contents);
}

std::optional<std::uint32_t> Registry::readValue32(std::string_view key, std::string_view name) const
{
    if (std::optional<Value> v = read(key, name, Kind::Number)) return v->number;
    return std::nullopt;
}

std::optional<std::string> Registry::readString(std::string_view key, std::string_view name) const
{
    if (std::optional<Value> v = read(key, name, Kind::Text)) return std::move(v->text);
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Registry::readBinary(std::string_view key, std::string_view name) const
{
    if (std::optional<Value> v = read(key, name, Kind::Bytes)) return std::move(v->bytes);
    return std::nullopt;
}

bool Registry::writeValue32(std::string_view key, std::string_view name, std::uint32_t value)
{
    return write(key, Value{std::string(name), Kind::Number, value, {}, {}});
}

bool Registry::writeString(std::string_view key, std::string_view name, std::string_view value)
{
    return write(key, Value{std::string(name), Kind::Text, 0, std::string(value), {}});
}

bool Registry::writeBinary(std::string_view key, std::string_view name, const std::vector<std::uint8_t>& bytes)
{
    return write(key, Value{std::string(name), Kind::Bytes, 0, {}, bytes});
}

// The first setting that is present and not empty decides: QEL_REGISTRY names the file itself,
// XDG_CONFIG_HOME the folder above qel/registry, and the home folder comes last.
std::filesystem::path Registry::defaultFile()
{
    if (const char* setting = std::getenv("QEL_REGISTRY"); setting && *setting) return setting;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        return std::filesystem::path(config) / "qel" / "registry";
    }
    return homeFolder() / ".config" / "qel" / "registry";
}

Registry& currentUserRegistry()
{
    // Never deleted, so destructors of static objects can still use it while the process ends.
    static Registry* registry = new Registry(Registry::defaultFile());
    return *registry;
}

void setRegistryFile(const std::filesystem::path& file)
{
    // Outside a batch nothing is cached, so the next access already reads the new file.
    currentUserRegistry().setFile(file);
}

}  // namespace host
