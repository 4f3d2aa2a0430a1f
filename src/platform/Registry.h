// The host's registry of the current user: a small key/value store in one text file. Keys are
// backslash paths ("Software\Halvorn\Qel\PFGWin32") and value names are texts, both matched
// ignoring case as the OS registry does; a value is a 32-bit number, a string or a row of
// bytes. Every
// operation reads the file afresh and every change rewrites it whole (through a temporary file
// and a rename), so separate processes on one file see each other's changes. A damaged file
// loses only the lines that cannot be read. While a batch is open (Registry::Batch), the
// process works on one copy read at its start and the file is rewritten once, at its end.
//
//     host::Registry& registry = host::currentUserRegistry();
//     if (registry.createKey("Software\\Halvorn\\Qel\\PFGWin32")) {
//         std::optional<std::uint32_t> v = registry.readValue32(key, "DisplayItems");
//         if (!v) registry.writeValue32(key, "DisplayItems", 0);
//     }
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Registry {
public:
    // Changes made on any thread while the batch lives are written together when the last
    // open batch ends; reads in between see them. Batches nest.
    class Batch {
    public:
        explicit Batch(Registry& registry);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Registry& m_registry;
    };

    explicit Registry(std::filesystem::path file);
    ~Registry();

    std::filesystem::path file() const;
    // Later operations work on this file.
    void setFile(std::filesystem::path file);

    // Opens the key, creating it and the file (with its folder) when missing; false when the
    // store cannot be written.
    bool createKey(std::string_view key);
    bool hasKey(std::string_view key) const;
    // Empty when the key or the value is missing or the value is not a 32-bit number.
    std::optional<std::uint32_t> readValue32(std::string_view key, std::string_view name) const;
    // Empty when the key or the value is missing or the value is not a string.
    std::optional<std::string> readString(std::string_view key, std::string_view name) const;
    // Empty when the key or the value is missing or the value is not a row of bytes.
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view key, std::string_view name) const;
    // Creates key and value as needed; false when the store cannot be written.
    bool writeValue32(std::string_view key, std::string_view name, std::uint32_t value);
    bool writeString(std::string_view key, std::string_view name, std::string_view value);
    bool writeBinary(std::string_view key, std::string_view name, const std::vector<std::uint8_t>& bytes);

    // The lines of the file that cannot be read (and so are left out); 0 for a missing file.
    std::size_t unreadableLines() const;

    // The file the setting names: the environment variable QEL_REGISTRY, else
    // $XDG_CONFIG_HOME/qel/registry, else ~/.config/qel/registry.
    static std::filesystem::path defaultFile();

private:
    struct Value;
    struct Contents;
    // The file read afresh, counting the lines it leaves out when asked to.
    Contents load(std::size_t* unreadable = nullptr) const;
    // The open batch's contents, or the file read afresh into the scratch; under the lock.
    Contents& contents(Contents& scratch) const;
    // Saves now, or at the end of the open batch; under the lock.
    bool save(const Contents& contents);
    bool writeFile(const Contents& contents) const;
    void beginBatch();
    void endBatch();
    enum class Kind { Number, Text, Bytes };
    static bool parseValue(std::string_view line, Value& value);
    // The value of that name and kind, under the lock.
    std::optional<Value> read(std::string_view key, std::string_view name, Kind kind) const;
    // Replaces the value of its name (or adds it) and saves, under the lock; false for an
    // empty key or when the store cannot be written.
    bool write(std::string_view key, Value value);

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    int batches_ = 0;
    std::unique_ptr<Contents> batch_;
    bool batchChanged_ = false;
};

// The registry of the current user, on defaultFile() until setRegistryFile names another.
Registry& currentUserRegistry();
void setRegistryFile(const std::filesystem::path& file);

}  // namespace host
