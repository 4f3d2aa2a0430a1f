// The values of one layer (USER or TEMP) of a set's members as a collection of items {"Id"
// (signed 16 bit), "Value" (a "VARIANT" object)}. Its count is the number of members that
// hold a value of that layer themselves; only members with catalogue flag 0x01 or 0x40 are
// written, the rest of the count is made up by filler items {-1, empty}.
//
// USER values of members with flag 0x40 also go to the parameter archive when one is
// installed (IParameterArchive): writing stores them there (and forgets those of 0x40|0x02
// members without USER value), then has the archive write what changed; reading lets the
// archive's values win over the stream's.
//
// Reading gives the member of each id the value as USER (plain) or TEMP (clamped); ids the
// set lacks are skipped, and so is a value whose type does not fit the catalogue type (with
// an Error line on "PARI").
#pragma once

#include <cstdint>

#include "serialisation/SERI/ICollectionAttribute.h"

namespace PARI {

class CVariant;
class IParameterSet;

class CParameterSetValueStreamer : public SERI::ICollectionAttribute {
public:
    // A null set is a failed check.
    CParameterSetValueStreamer(const char* name, IParameterSet* set, std::int32_t layer);

    // Another set (null is a failed check); the count follows it.
    void rebind(IParameterSet* set);

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;

    // Every member with flag 0x40 takes the archive's value as USER where the archive holds
    // one (nothing without an archive).
    static void takeArchiveValues(IParameterSet& set);

private:
    void writeItem(SERI::IOutputStreamer& streamer, std::int16_t id, const CVariant* value);

    std::int32_t m_layer;
    std::int16_t m_id = -1;
    IParameterSet* m_set;
};

}  // namespace PARI
