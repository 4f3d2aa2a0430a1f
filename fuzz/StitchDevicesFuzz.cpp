// libFuzzer target of the stitch devices' folders: the first part of an input is the index
// "catalog.txt" of the device "Practical", each further part a file of its folder (its name on
// the first line, then its bytes), among them the pattern files and the pictures of the
// thumbnails. The device reads its index as the program starts it, then hands out its
// catalogue: every entry has its object id and place, and its content is its file as it is.
// A thumbnail is one of the device's own pictures: a file outside the device's folder never
// becomes one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ServiceFuzz.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDD/CCatalogDevice.h"
#include "persistence/SDDI/ILogicDeviceClientCB.h"
#include "ui/UICSew/CSewEntryContent.h"
#include "ui/UICSew/CSewStitchDevices.h"

namespace {

constexpr const char* kFolder = "SEW/Practical";
// A picture beside the device's folder, and one in the data root.
const std::string kOutside = "OUTSIDE-PICTURE";

// Takes the device's answers on the device's thread.
class Client : public SDDI::ILogicDeviceClientCB {
public:
    void logicDeviceCatalogChanged(const MMU::CRcPtr<PCC::CCatalogFolder>&) override {}
    void logicDeviceError() override { answered = true; }
    void logicDeviceReceiveEntryName(const std::string&) override {}
    void logicDeviceReceiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder) override
    {
        root = folder;
        answered = true;
    }
    void logicDeviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader) override
    {
        read = UICSew::readEntryBytes(reader, bytes);
        answered = true;
    }
    void logicDeviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>&) override { answered = true; }
    void logicDeviceSuccess() override { answered = true; }

    MMU::CRcPtr<PCC::CCatalogFolder> root;
    std::string bytes;
    bool read = false;
    bool answered = false;
};

void walk(const PCC::CCatalogFolder& folder, const std::string& path, std::vector<std::pair<std::string, MMU::CRcPtr<PCC::CCatalogNode>>>& entries)
{
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (folder.hasNext(it) && entries.size() < 64) {
        const MMU::CRcPtr<PCC::CCatalogNode> node = folder.nextChild(it);
        const std::string name = path.empty() ? node->getName() : path + "/" + node->getName();
        if (node->isFolder()) {
            walk(static_cast<const PCC::CCatalogFolder&>(*node.get()), name, entries);
        } else {
            entries.emplace_back(name, node);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static OXF::OMThread* thread = fuzzing::startedThread("SDD");
    static fuzzing::OnThread* device = new fuzzing::OnThread(thread);
    const std::vector<std::string> parts = fuzzing::splitParts(data, size, 16);
    fuzzing::writeFile(std::string(kFolder) + "/catalog.txt", parts[0]);
    fuzzing::writeFile("SEW/outside.bmp", kOutside);
    fuzzing::writeFile("outside.bmp", kOutside);
    std::map<std::string, std::string> files;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::size_t end = parts[i].find('\n');
        const std::string name = parts[i].substr(0, end);
        if (end == std::string::npos || SDD::CCatalogDevice::nameRefusal(name) != nullptr) continue;
        files[name] = parts[i].substr(end + 1);
        fuzzing::writeFile(std::string(kFolder) + "/" + name, files[name]);
    }

    UICSew::CSewStitchDevice* stitches = nullptr;
    device->run([&] { stitches = new UICSew::CSewStitchDevice("Practical", kFolder, fuzzing::dataRoot(), thread); });
    Client client;
    stitches->openCatalog(&client);
    device->settle();
    fuzzing::check(client.answered && !client.root.isNull());
    std::vector<std::pair<std::string, MMU::CRcPtr<PCC::CCatalogNode>>> entries;
    walk(*client.root.get(), "", entries);
    for (const auto& [path, entry] : entries) {
        fuzzing::check(entry->hasProperty(45) && entry->hasProperty(195));
        for (std::int32_t id = 0; id <= 706; ++id) {
            const auto property = entry->getProperty(id);
            const PARI::CVariant* value = property.isNull() ? nullptr : property->getValue(PARI::CParameter::Temp, true);
            if (value == nullptr || !value->isByteArray()) continue;
            const BTI::CByteArray& picture = value->getByteArray();
            const std::string bytes(reinterpret_cast<const char*>(const_cast<BTI::CByteArray&>(picture).getData()), picture.getSize());
            fuzzing::check(bytes.find(kOutside) == std::string::npos);
        }
        client.answered = false;
        client.read = false;
        stitches->openCatalogEntryReader(static_cast<const PCC::CCatalogEntry*>(entry.get()), &client);
        device->settle();
        fuzzing::check(client.answered);
        const auto file = files.find(path);
        if (client.read && file != files.end()) fuzzing::check(client.bytes == file->second);
    }
    device->run([&] { delete stitches; });
    fuzzing::clearDataRoot();
    return 0;
}
