/*
 * Maps a font index to a chain of PegFont records that is loaded on first use. getFontByIndex has
 * loadFontSlots fill the shared slot table, then picks a slot, and falls back to a built-in font
 * where that slot is empty. One Japanese chain is linked behind several of the others, so its
 * records belong to more than one chain at a time, and resetSlots has to unlink it before it frees
 * them.
 */
#include "ui/UICZorva/CVX2Fonts.h"

#include "persistence/FSAI/IAbstractFactory.h"
#include "ui/UICUtil/FontFile.h"
#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva {

namespace {

// The enumerators index the table in fontSlots, so its file names must keep this order; kFontSlots
// is the count.
enum EFontSlot { kSmallSlot, kMediumSlot, kDefaultSlot, kBoldSlot, kJapaneseSlot, kFontSlots };

struct CFontSlot {
    const char* file;
    bool tried = false;
    PegFont* chain = nullptr;
};

CFontSlot* fontSlots()
{
    static CFontSlot slots[kFontSlots] = {{CVX2Fonts::kSmallFile},
                                          {CVX2Fonts::kMediumFile},
                                          {CVX2Fonts::kDefaultFile},
                                          {CVX2Fonts::kBoldFile},
                                          {CVX2Fonts::kJapaneseFile}};
    return slots;
}

// The slot of a font index; -1 for the built-in 13-pixel font.
int slotOfIndex(int index)
{
    switch (index) {
    case 0: return -1;
    case 1: return kSmallSlot;
    case 2: return kMediumSlot;
    case 5:
    case 6:
    case 7: return kBoldSlot;
    default: return kDefaultSlot;
    }
}

// The chain's last record, or null; a damaged chain that loops ends the walk.
PegFont* lastRecordOf(PegFont* chain)
{
    // The walk takes at most 4095 steps, so for a looping chain the result is just the record it
    // stopped at.
    int records = 0;
    while (chain != nullptr && chain->pNext != nullptr && ++records < 4096) chain = const_cast<PegFont*>(chain->pNext);
    return chain;
}

void loadFontSlots()
{
    CFontSlot* slots = fontSlots();
    for (int slot : {kSmallSlot, kMediumSlot, kDefaultSlot, kBoldSlot}) {
        if (slots[slot].tried) continue;
        slots[slot].tried = true;
        slots[slot].chain = UICUtil::loadFontFile(slots[slot].file);
    }
    CFontSlot& japanese = slots[kJapaneseSlot];
    // A second pass must not reach the linking below: the last record of a linked chain is the
    // Japanese chain's own last one, and tying that to japanese.chain would close a loop.
    if (japanese.tried) return;
    japanese.tried = true;
    // The shipped data holds no Japanese font: without the file that is no error.
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr || !files->exists(japanese.file)) {
        QEL_TRACE(UICZorva::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "No ", japanese.file,
                  ": Japanese characters have no glyphs");
        return;
    }
    japanese.chain = UICUtil::loadFontFile(japanese.file);
    if (japanese.chain == nullptr) return;
    // Needs the other files loaded first. A slot whose file failed has no last record and is
    // skipped; it stays empty, so getFontByIndex still answers PegFont16 for it.
    for (int slot : {kSmallSlot, kDefaultSlot, kBoldSlot}) {
        if (PegFont* last = lastRecordOf(slots[slot].chain)) last->pNext = japanese.chain;
    }
}

}  // namespace

const PegFont* CVX2Fonts::getFontByIndex(int index)
{
    loadFontSlots();
    const int slot = slotOfIndex(index);
    if (slot < 0) return &PegFont13;
    const PegFont* font = fontSlots()[slot].chain;
    return font != nullptr ? font : &PegFont16;
}

// Pointers to loaded fonts that getFontByIndex gave out earlier are invalid after this; the
// built-in fonts are not touched.
void CVX2Fonts::resetSlots()
{
    CFontSlot* slots = fontSlots();
    PegFont* japanese = slots[kJapaneseSlot].chain;
    // The Japanese slot is last in the enum, so its records are freed once, after the other chains
    // have let go of them.
    for (int slot = 0; slot < kFontSlots; ++slot) {
        PegFont* chain = slots[slot].chain;
        if (slot != kJapaneseSlot && japanese != nullptr) {
            // Cut the shared Japanese tail off before the file's own records go.
            for (PegFont* record = chain; record != nullptr; record = const_cast<PegFont*>(record->pNext)) {
                if (record->pNext == japanese) {
                    record->pNext = nullptr;
                    break;
                }
            }
        }
        UICUtil::freeFontFile(chain);
        slots[slot].chain = nullptr;
        slots[slot].tried = false;
    }
}

}  // namespace UICZorva
