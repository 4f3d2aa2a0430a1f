/*
 * Builds a fixed set of catalogue devices from index files on disk and serves the files that those
 * indexes list. The two-argument createDevices constructs each device, whose constructor reads its
 * index and passes the text to loadIndex, which grows the tree under root(). Later, makeReader
 * turns an entry of that tree back into a file path. The registered devices sit in one list shared
 * by createDevices and destroyDevices. An index that fails to load leaves its device registered
 * but empty.
 */
#include "ui/UICSew/CSewStitchDevices.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "persistence/SDDI/IDeviceMGR.h"
#include "persistence/SDDWin32/CFileEntryContent.h"
#include "serialisation/BTI/CByteArray.h"
#include "ui/UICSew/TraceChannel.h"

namespace UICSew {

namespace {

// A function-local static, so the list is built on first use and not in the unspecified order of
// statics across source files.
SDD::CRegisteredDevices& madeDevices()
{
    static SDD::CRegisteredDevices devices;
    return devices;
}

// Each name serves twice, as the device name and as the folder below SEW, so changing one also
// changes where the index is looked for.
constexpr const char* kDeviceNames[] = {"Practical",
                                        "Decorative",
                                        "SewAlphabets",
                                        "Buttonhole",
                                        "Quilt",
                                        "KMT",
                                        "SrcFeedDogBalanceStitches",
                                        "SrcDurationRunStitches",
                                        "PTFeedDogBalanceStitches",
                                        "PTButtonhole",
                                        "PatternFamilies",
                                        "Utility"};

constexpr std::size_t kMaxIndexBytes = 1u << 20;
// Must stay at least 3 below 65535: loadIndex puts a three-byte tag before the picture and passes
// the sum as a 16-bit length, at most 60003 here.
constexpr std::size_t kMaxPictureBytes = 60000;

// An empty file answers true with empty text, which lets the constructor tell it from an
// unreadable one. The limit is checked after reading, so bytes may be filled although the answer
// is false.
bool readFile(const std::filesystem::path& path, std::string& bytes, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return bytes.size() <= limit;
}

}  // namespace

CSewStitchDevice::CSewStitchDevice(std::string name, std::string folder, const std::filesystem::path& dataRoot,
                                   OXF::OMThread* thread)
    : CCatalogDevice(std::move(name), thread), m_folder(std::move(folder)), m_dataRoot(dataRoot)
{
    std::string text;
    const std::filesystem::path index = m_dataRoot / m_folder / kIndexFile;
    if (!readFile(index, text, kMaxIndexBytes)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, getName(), ": ", m_folder, "/", kIndexFile,
                  std::filesystem::exists(index) ? " cannot be read" : " is missing", ": the device holds no pattern");
        return;
    }
    // An index of comments only is a device shipped empty; an empty file is one that was lost.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, getName(), ": ", m_folder, "/", kIndexFile,
                  " is empty: the device holds no pattern");
        return;
    }
    // The result is not needed: refused lines are already traced, and the nodes that did read stay
    // in the tree.
    loadIndex(text);
}

CSewStitchDevice::~CSewStitchDevice()
{
    // Called here because the makeReader override and the folder members are gone by the time the
    // base destructor runs.
    endRequests();
}

bool CSewStitchDevice::loadIndex(const std::string& text)
{
    // The open folders, innermost last, with the root at the bottom. places runs parallel to it
    // and holds the last place given in each, so both are pushed and popped together. The pointers
    // are plain because the tree holds the folders.
    std::vector<PCC::CCatalogFolder*> folders{root().get()};
    std::vector<std::int32_t> places{0};
    std::istringstream lines(text);
    std::string line;
    bool good = true;
    int number = 0;
    auto refuse = [&](const std::string& why) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, getName(), ": ", kIndexFile, " line ", number, ": ", why);
        good = false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        if (kind == "end") {
            // The root is never popped; otherwise the next back() would read an empty vector.
            if (folders.size() == 1) {
                refuse("no folder to end");
                continue;
            }
            folders.pop_back();
            places.pop_back();
            continue;
        }
        std::string name;
        // Names need to be unique only within their folder; the same name may appear again in
        // another one.
        if (!(words >> name) || nameRefusal(name) != nullptr || folders.back()->findChild(name).isNull() == false) {
            refuse("no usable name");
            continue;
        }
        if (kind == "folder") {
            auto* folder = new PCC::CCatalogFolder(name);
            folder->setObjectId(newObjectId());
            folders.back()->addChild(PCC::CCatalogFolder::CNodePtr(folder));
            folders.push_back(folder);
            places.push_back(0);
            continue;
        }
        if (kind != "entry") {
            refuse("unknown kind " + kind);
            continue;
        }
        MMU::CRcPtr<PCC::CCatalogEntry> entry(new PCC::CCatalogEntry(name));
        const std::uint16_t id = newObjectId();
        entry->setObjectId(id);
        entry->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(45, new PARI::CVariant(std::int32_t(id)))));
        // Set before the line's own pairs, so that a 195=VALUE among them comes later and wins.
        // The place is taken even if a pair is then refused: with the second of three entries
        // refused that way, the others hold 1 and 3.
        entry->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(195, new PARI::CVariant(++places.back()))));
        std::string pair;
        bool entryGood = true;
        while (words >> pair) {
            const std::size_t equals = pair.find('=');
            // Starting at -1 catches the ids that from_chars leaves unset: "=5" has no digits and
            // an overlong number does not fit, yet both end exactly at the equals sign.
            std::int32_t property = -1;
            const char* end = pair.data() + (equals == std::string::npos ? 0 : equals);
            if (equals == std::string::npos || std::from_chars(pair.data(), end, property).ptr != end || property < 0 ||
                property > 706) {
                entryGood = false;
                break;
            }
            const std::string value = pair.substr(equals + 1);
            PARI::CVariant* variant = nullptr;
            std::int32_t whole = 0;
            float real = 0;
            // The order decides the type: "12" becomes a whole number, "1.5" a real one, and "1e3"
            // stays a text because it has no dot. Values cannot hold blanks, since the line is
            // split at them.
            if (value == "true" || value == "false") {
                variant = new PARI::CVariant(value == "true");
            } else if (!value.empty() && value[0] == '@') {
                // A picture of the device's own folder: a path could reach any file of the host.
                std::string picture;
                if (nameRefusal(value.substr(1)) != nullptr ||
                    !readFile(m_dataRoot / m_folder / value.substr(1), picture, kMaxPictureBytes)) {
                    entryGood = false;
                    break;
                }
                BTI::CByteArray bytes(std::uint16_t(picture.size() + 3));
                std::copy_n("bmp", 3, bytes.getData());
                std::copy(picture.begin(), picture.end(), bytes.getData() + 3);
                variant = new PARI::CVariant(bytes);
            } else if (std::from_chars(value.data(), value.data() + value.size(), whole).ptr == value.data() + value.size() &&
                       !value.empty()) {
                variant = new PARI::CVariant(whole);
            } else if (value.find('.') != std::string::npos &&
                       std::from_chars(value.data(), value.data() + value.size(), real).ptr == value.data() + value.size()) {
                variant = new PARI::CVariant(real);
            } else {
                variant = new PARI::CVariant(value);
            }
            entry->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(property, variant)));
        }
        // The entry is not in the tree yet, so dropping it here leaves no half-read node behind.
        if (!entryGood) {
            refuse("a property does not read");
            continue;
        }
        folders.back()->addChild(PCC::CCatalogFolder::CNodePtr(entry.get()));
        // Listed with the bytes a load gives.
        std::error_code ec;
        // The error_code form does not throw, so an entry whose file is missing stays listed
        // without a size set here.
        const std::uintmax_t bytes = std::filesystem::file_size(m_dataRoot / m_folder / pathOf(*entry.get()), ec);
        if (!ec) entry->setSize(static_cast<std::uint32_t>(std::min<std::uintmax_t>(bytes, UINT32_MAX)));
    }
    return good;
}

MMU::CRcPtr<SDDI::CDeviceCatalogReader> CSewStitchDevice::makeReader(const PCC::CCatalogEntry& entry)
{
    // The path starts at m_folder, not at m_dataRoot, unlike the paths this class opens itself.
    return MMU::CRcPtr<SDDI::CDeviceCatalogReader>(new SDDWin32::CFileEntryReader(m_folder + "/" + pathOf(entry)));
}

void CSewStitchDevice::createDevices()
{
    SDD::CRegisteredDevices::createWithInstalled(&CSewStitchDevice::createDevices);
}

void CSewStitchDevice::createDevices(SDDI::IDeviceMGR& manager, const std::filesystem::path& dataRoot)
{
    for (const char* name : kDeviceNames) {
        // Each constructor reads its index at once, so this loop does all the index reading on the
        // calling thread.
        madeDevices().add(manager, new CSewStitchDevice(name, std::string("SEW/") + name, dataRoot, manager.getManagerThread()));
    }
}

void CSewStitchDevice::destroyDevices()
{
    madeDevices().removeAll();
}

}  // namespace UICSew
