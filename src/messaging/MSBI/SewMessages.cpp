/*
 * Holds the construction and destruction of the sewing messages that carry a reader, a writer or
 * stitches, and the trace text of the reset request.
 */
#include "messaging/MSBI/SewMessages.h"

#include "messaging/MSBI/CSewCombinationStitches.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"

namespace MSBI {

CSewLoadRequest::CSewLoadRequest(const CReaderPtr& stream) : m_stream(stream) {}

// Defined here because the counted pointer's release needs the complete reader type, which the
// header only forward-declares.
CSewLoadRequest::~CSewLoadRequest() = default;

CMsgSewStitchSnapShot::CMsgSewStitchSnapShot(bool newCombination,
                                             const MMU::CRcPtrConst<CSewCombinationStitches>& stitches)
    : m_newCombination(newCombination), m_stitches(stitches)
{
}

CMsgSewStitchSnapShot::~CMsgSewStitchSnapShot() = default;

CMsgSewSaveCombination::CMsgSewSaveCombination(const CWriterPtr& writer) : m_writer(writer) {}

CMsgSewSaveCombination::~CMsgSewSaveCombination() = default;

void CMsgSewResetStitchSettings::writeFields(std::string& text) const
{
    static constexpr const char* layerNames[] = {"DEFAULT", "USER", "TEMP"};
    // The constructor takes any number, so this check keeps the index within the three names: 2
    // gives "Layer: TEMP", while 3 or -1 gives the invalid text.
    if (m_layer >= 0 && m_layer <= TEMP) {
        text += "Layer: ";
        text += layerNames[m_layer];
    } else {
        text += "invalid layer!";
    }
}

}  // namespace MSBI
