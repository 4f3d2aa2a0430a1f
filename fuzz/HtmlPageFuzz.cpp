// libFuzzer target of the HTML page parser: any text parses to a tree (or none) in bounded
// time and memory; the tree lays out, answers hit tests, its texts resolve their model
// references, and it is freed.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OSSWin32/COSServiceMGR.h"
#include "ui/UIF/CUIFHTMLPanelItems.h"

namespace {

void resolveTexts(UIF::CUIFHTMLItem* item)
{
    if (auto* text = dynamic_cast<UIF::CUIFHTMLPanelItems::CItemText*>(item)) {
        for (const std::string& line : text->getLines()) text->resolveReferences(line);
    }
    for (UIF::CUIFHTMLItem* child : *item) resolveTexts(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool installed = [] {
        OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
        return true;
    }();
    (void)installed;
    const std::string page(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<UIF::CUIFHTMLItem> root(UIF::CUIFHTMLPanelItems::parsePage(page));
    if (root == nullptr) return 0;
    root->layout(PegPoint{}, 480);
    for (std::int16_t y = 0; y < 64; y += 7) {
        for (std::int16_t x = 0; x < 64; x += 7) root->hitTest(PegPoint{x, y});
    }
    resolveTexts(root.get());
    return 0;
}
