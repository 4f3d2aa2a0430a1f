/*
 * Looks pictures up by NAME in one map built over the five tables of the screen families and hands
 * out the shared provider with its transparent colour set. Both forms of getBitmap end at the
 * provider list's getOrCreate; the one without a colour first takes the colour from the NAME's
 * entry.
 */
#include "ui/UICZorva/screens/ScreenBitmaps.h"

#include <string>
#include <unordered_map>

#include "ui/UIF/CUIFLoadableBitmapProvider.h"

namespace UICZorva::screens {

namespace {

// Every table's NAMEs, the first entry of a NAME winning; made on first use.
const std::unordered_map<std::string_view, const CBitmapName*>& bitmapNameIndex()
{
    // Made once, on the first lookup, and never deleted, so a lookup during program exit still
    // finds it.
    static const auto* index = [] {
        auto* map = new std::unordered_map<std::string_view, const CBitmapName*>;
        for (const auto& table : {serviceBitmaps(), setupBitmaps(), stitchRegulatorBitmaps(), mainWindowBitmaps(),
                                   messageBoxBitmaps()}) {
            // emplace leaves an existing key alone. Key and value both point into the tables, so
            // the entries must stay where they are for the program's life.
            for (const CBitmapName& entry : table) map->emplace(entry.name, &entry);
        }
        return map;
    }();
    return *index;
}

}  // namespace

const CBitmapName* findBitmapName(std::string_view name)
{
    const auto& index = bitmapNameIndex();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

bool isBitmapName(std::string_view name)
{
    return findBitmapName(name) != nullptr;
}

std::size_t bitmapNameCount()
{
    return bitmapNameIndex().size();
}

UIF::CUIFLoadableBitmapProvider* getBitmap(const char* name)
{
    const CBitmapName* entry = findBitmapName(name);
    if (entry && entry->opaque) return UIF::CUIFLoadableBitmapProvider::getOrCreate(name);
    return getBitmap(name, entry ? entry->transparent : CTransparentColour{});
}

UIF::CUIFLoadableBitmapProvider* getBitmap(const char* name, const CTransparentColour& transparent)
{
    UIF::CUIFLoadableBitmapProvider* provider = UIF::CUIFLoadableBitmapProvider::getOrCreate(name);
    provider->setTransparentColor(transparent.red, transparent.green, transparent.blue);
    return provider;
}

}  // namespace UICZorva::screens
