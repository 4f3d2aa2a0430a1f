// A read-write parameter set made storable under a name of its own: the packer reports its
// name as its class name, so the persistence manager finds its stored form by that name. The
// stored form keeps the definition of the parameters (the set, an object "ParameterSet" of
// its own, linked through the reference "ParameterSetRef") apart from the values that change
// at run time ("Temp" and "User", value collections of the set). In the configuration
// dialect the packer holds the whole set nested instead. Any change of a member marks the
// packer changed until its next read or write.
//
//     <Packer ID="1" VERSION="0">  ParameterSetRef {Alias "ParameterSet", ObjectId}
//                                  (the set, where the streamer resolves references)
//                                  Temp {Id, Value}*   User {Id, Value}*
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CParameter.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IReference.h"

namespace PARI {

class CReadParamSet;
class CRwParamSet;
class IParameterSet;

class CParamSetPacker : public SERI::IComplexType, public CParameter::CParameterCB {
public:
    // The reference to the packer's own set: type "ParameterRef", alias "ParameterSet".
    class CParameterRef : public SERI::IReference {
    public:
        // A null packer is a failed check.
        explicit CParameterRef(CParamSetPacker* packer);
        SERI::IComplexType* getObject() const override;
        SERI::IComplexType* getObjectForReading() override;
        // Accepts only the packer's set (anything else is a failed check) and keeps nothing.
        void setObject(SERI::IComplexType* object) override;

    private:
        CParamSetPacker* m_packer;
    };

    // An empty set under that name.
    explicit CParamSetPacker(const std::string& name);
    // No name, and clones of the set's members.
    explicit CParamSetPacker(const CRwParamSet& set);
    // No set and no reference.
    CParamSetPacker();
    CParamSetPacker(const CParamSetPacker&) = delete;
    CParamSetPacker& operator=(const CParamSetPacker&) = delete;
    ~CParamSetPacker() override;

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    const char* getName() const override { return m_name.c_str(); }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
    // "ParameterSetRef" only; readFrom and writeTo stream the rest.
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // A packer without set is a failed check.
    CRwParamSet& getParamSet() const;
    MMU::CRcPtr<CParameter> getParameter(std::int32_t id) const;
    MMU::CRcPtrConst<CParameter> getParameterRef(std::int32_t id) const;
    bool isChanged() const { return m_changed; }
    // Marks the packer changed again (a store that failed after writing it).
    void markChanged() { m_changed = true; }
    // Marks the packer as its stored state (taken from the store again).
    void markStored() { m_changed = false; }

    MMU::CRcPtr<CParameter> applyTemp(const CParameter* request);
    void applyTempCollect(const IParameterSet& requests, CReadParamSet& result);
    void incrementTempInto(const CParameter* increment, CReadParamSet& result);
    void incrementTempAllInto(const IParameterSet& increments, CReadParamSet& result);
    // The layer of every member; those that lost a value go to the result.
    void clearLayer(std::int32_t layer, CReadParamSet& result);
    // The member, after clearing its layer; empty when absent.
    MMU::CRcPtr<CParameter> clearLayerOf(std::int32_t id, std::int32_t layer);
    // TEMP, then USER, of the members in the scope mask.
    void resetToFactory(IParameterSet& result, std::uint32_t scopeMask);
    void commitTempToUser(CReadParamSet& result);
    // True: the packer; false: its set.
    SERI::IComplexType* getTarget(bool packer);
    void addObserver(CParameter::CParameterCB* observer);
    void removeObserver(CParameter::CParameterCB* observer);

    void parameterChanged(CParameter& changed) override;

private:
    template <class Streamer>
    void streamContent(Streamer& streamer);

    bool m_changed = false;
    std::string m_name;
    std::uint16_t m_objectId = 1;
    CRwParamSet* m_set = nullptr;
    CParameterRef* m_reference = nullptr;
};

}  // namespace PARI
