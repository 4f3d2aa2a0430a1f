// The events of the sewing control's statechart (ids 14201 to 14224). They come from the
// general heap; an event that carries a node, a reader, a writer or a key holds one reference
// to it until it goes.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMEvent.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/PCC/CCatalogNode.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"

namespace UICSew {

using CConstNodePtr = MMU::CRcPtrConst<PCC::CCatalogNode>;

// The id is a template argument, so the aliases for 14201, 14216 and 14218 are distinct event
// types although they carry the same payload. Another node event needs just an alias with an id
// that is still free.
template <std::int16_t Id>
struct TSewNodeEvent : OXF::OMEventOf<Id> {
    // Inside the initialiser's parentheses the name means the parameter, which hides the member of
    // the same name.
    explicit TSewNodeEvent(CConstNodePtr entry) : entry(std::move(entry)) {}
    CConstNodePtr entry;
};

using evUICSewSelectCatalogEntry = TSewNodeEvent<14201>;
struct evUICSewLoadCombination : OXF::OMEventOf<14202> {
    // Neither pointer is checked here, so a null reader or entry reaches the handler as it was
    // given.
    evUICSewLoadCombination(MMU::CRcPtr<SDDI::CDeviceCatalogReader> reader, CConstNodePtr entry)
        : reader(std::move(reader)), entry(std::move(entry))
    {
    }
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> reader;
    CConstNodePtr entry;
};
// An event without members says everything by its type; the handler takes the rest from its own
// state.
struct evUICSewCombiMode : OXF::OMEventOf<14203> {};
struct evUICSewSingleMode : OXF::OMEventOf<14204> {};
struct evUICSewRemovePattern : OXF::OMEventOf<14205> {};
struct evUICSewRemoveAllPatterns : OXF::OMEventOf<14206> {};
struct evUICSewModeLoadNewCombination : OXF::OMEventOf<14207> {};
struct evUICSewEscape : OXF::OMEventOf<14208> {};
struct evUICSewModeOverwriteCombination : OXF::OMEventOf<14209> {};
// The counterpart of the load event, with a writer in place of the reader.
struct evUICSewSaveCombination : OXF::OMEventOf<14210> {
    evUICSewSaveCombination(MMU::CRcPtr<SDDI::CDeviceCatalogWriter> writer, CConstNodePtr entry)
        : writer(std::move(writer)), entry(std::move(entry))
    {
    }
    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> writer;
    CConstNodePtr entry;
};
struct evUICSewModeDeleteCombination : OXF::OMEventOf<14211> {};
struct evUICSewAddPatternToPersonalProgram : OXF::OMEventOf<14212> {};
struct evUICSewError : OXF::OMEventOf<14213> {};
struct evUICSewRemovePatternFromPersonalProgram : OXF::OMEventOf<14214> {};
struct evUICSewUniqueEntryName : OXF::OMEventOf<14215> {
    // The event owns its string, so the sender's may change or go before the event is handled.
    explicit evUICSewUniqueEntryName(std::string name) : name(std::move(name)) {}
    std::string name;
};
using evUICSewSelectFamilyEntry = TSewNodeEvent<14216>;
// Carries a parameter key instead of a catalog node, so the node template does not fit.
struct evUICSewSelectUtilityEntry : OXF::OMEventOf<14217> {
    explicit evUICSewSelectUtilityEntry(MMU::CRcPtr<PARI::CParameter> key) : key(std::move(key)) {}
    MMU::CRcPtr<PARI::CParameter> key;
};
using evUICSewInsertFamilyEntry = TSewNodeEvent<14218>;
struct evUICSewCombinationChanged : OXF::OMEventOf<14219> {};
struct evUICSewAddPatternToHistory : OXF::OMEventOf<14220> {};
struct evUICSewSuccess : OXF::OMEventOf<14221> {};
struct evUICSewBeginSave : OXF::OMEventOf<14222> {};
struct evUICSewSave : OXF::OMEventOf<14223> {};
struct evUICSewBeginDelete : OXF::OMEventOf<14224> {};
// The pattern control has ended the write of a saved entry.
struct evUICSewWriteEnded : OXF::OMEventOf<14225> {
    // The event comes for a failed write too, so the handler must look at the flag before it
    // treats the entry as stored.
    explicit evUICSewWriteEnded(bool ok) : written(ok) {}
    bool written;
};

}  // namespace UICSew
