// The base of the parameter sets: parameters keyed by id, iterated in ascending id order, with
// the set algebra and the serialised form "ParameterSet" (a collection "Content" of items
// "Element", each a parameter). Every member holds one reference. A set forwards the changes
// of its members to its observers: once it has an observer, it registers itself with every
// member as that member's observer.
//
// Two kinds: CRwParamSet holds clones of what is added (its own parameters); CReadParamSet
// shares what is added (a cheap view). A set takes no lock and belongs to its owner's thread;
// it must not gain or lose members while it is being iterated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CParameter.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"

namespace PARI {

class CParameterSetValueStreamer;

class IParameterSet : public SERI::IComplexType, public CParameter::CParameterCB {
public:
    // A position among the members.
    struct CIterator {
        std::size_t position = 0;
    };

    // The members as the collection attribute "Content".
    class CMapStreamer : public SERI::ICollectionAttribute {
    public:
        CMapStreamer(const char* name, IParameterSet& set);
        SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
        SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;

    private:
        IParameterSet& m_set;
    };

    IParameterSet() = default;
    IParameterSet(const IParameterSet&) = delete;
    IParameterSet& operator=(const IParameterSet&) = delete;
    // Empties the set as clear does.
    ~IParameterSet() override;

    // Reading empties the set first; after reading or writing the members are registered with
    // the set when it has observers.
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    const char* getName() const override { return "ParameterSet"; }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // A clone (read-write set) or the parameter itself (read-only set); empty is a failed check.
    void add(const MMU::CRcPtr<CParameter>& parameter);

    // Each fills the result, emptied first and added to through its add. The result must be
    // neither this set nor the other one (failed check).
    // This set's members the other lacks, then the other's members this set lacks.
    virtual IParameterSet& buildDifference(const IParameterSet& other, IParameterSet& result) const;
    // This set's members whose id the other holds.
    virtual IParameterSet& buildIntersection(const IParameterSet& other, IParameterSet& result) const;
    // This set's members, then the other's members whose id is not yet in the result.
    virtual IParameterSet& buildUnion(const IParameterSet& other, IParameterSet& result) const;
    // The members with a USER value of their own.
    virtual IParameterSet& collectUserValues(IParameterSet& result) const;
    // This set becomes the other's members plus its own members whose id the other lacks; the
    // result gets this set's members that were replaced.
    virtual IParameterSet& merge(const IParameterSet& other, IParameterSet& result);

    // The one way in: null is ignored; a member of the same id is replaced (and no longer
    // reports to this set).
    void insert(CParameter* parameter);
    void clear();
    bool contains(std::int32_t id) const { return find(id) != nullptr; }
    std::int32_t size() const { return static_cast<std::int32_t>(m_members.size()); }

    void begin(CIterator& it) const { it.position = 0; }
    bool isValid(const CIterator& it) const { return it.position < m_members.size(); }
    // The member at the position, and on to the next one (empty at the end).
    MMU::CRcPtrConst<CParameter> getAt(CIterator& it) const;
    // The member's id, and on to the next one; -1 at the end (the iterator stays there).
    std::int32_t getIdAt(CIterator& it) const;
    MMU::CRcPtrConst<CParameter> getById(std::int32_t id) const;

    // Empties the destination, then gives it a clone of every member.
    void copyTo(IParameterSet& destination) const;
    // Empties the destination, then gives it every member itself.
    void shareTo(IParameterSet& destination) const;
    // Every member of the source (shared), without emptying this set first.
    void addAll(const IParameterSet& source);
    // The members that hold a value of that layer themselves.
    std::int32_t countValues(std::int32_t layer) const;
    // The members with a TEMP value of their own.
    IParameterSet& collectTempValues(IParameterSet& result) const;

    // Null is ignored; each callback once.
    void addObserver(CParameter::CParameterCB* observer);
    // The members stay registered.
    void removeObserver(CParameter::CParameterCB* observer);

    // The set as one object-XML object, appended to the text.
    void toXml(std::string& text);

    // Passes a member's change on to every observer of the set, in the order added.
    void parameterChanged(CParameter& changed) override;

protected:
    // What add does with a member of another set: clone or share it.
    virtual void addMember(CParameter& parameter) = 0;
    // This set takes the contents of a set that holds references to them (merge).
    virtual void takeContents(const IParameterSet& contents) = 0;

    CParameter* find(std::int32_t id) const;
    CParameter* memberAt(std::size_t position) const { return m_members[position]; }
    std::size_t memberCount() const { return m_members.size(); }
    // Removes the member of that id from the map and hands over its reference; none when absent.
    CParameter* extract(std::int32_t id);

private:
    friend class CParameterSetValueStreamer;

    std::size_t lowerBound(std::int32_t id) const;
    void registerWithMembers();
    void checkResult(const IParameterSet& other, const IParameterSet& result) const;

    std::uint16_t m_objectId = 0;
    std::vector<CParameter*> m_members;
    std::vector<CParameter::CParameterCB*> m_observers;
};

}  // namespace PARI
