// A package's public parameter set: a named packer (its class name for persistence) that
// serves the parameter requests of the whole system for the ids it holds. Requests arrive as
// messages on the thread that built the set and are handled there one at a time: a change
// request is filtered by the callbacks, converted to the catalogue type (or refused when it
// cannot be), applied as TEMP clamped to the range and announced; clear, reset and save
// requests reach every public set, and so does a load request, which takes the stored state
// again. With auto-save on, each applied change is saved at once.
//
//     PARI::CPublicParamSetPacker settings("USC");   // on the package's thread
//     settings.load();                               // at the configuration step: stored values,
//                                                    // then every member id served and announced
//     settings.setAutoSave(1);
//
// Saving commits TEMP to USER, clears TEMP and stores the packer through the persistence
// manager (the EEPROM parameters also reach the EEPROM); a store that fails is traced as an
// Error on "PARI", answered false and leaves the set marked changed, so the next save tries
// again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CParameter.h"

namespace PARI {

class CParamSetPacker;
class CReadParamSet;
class CRwParamSet;
class IParameterSet;

class CPublicParamSetPacker : public CParameter::CParameterCB {
public:
    // What the owning package hears and decides; called on the set's thread.
    class CPublicParamSetPackerCB {
    public:
        virtual ~CPublicParamSetPackerCB();
        // The request as it is to be applied; empty vetoes it. The default keeps it.
        virtual MMU::CRcPtr<CParameter> filterChangeRequest(const MMU::CRcPtr<CParameter>& request);
        virtual bool isClearAllowed(const MMU::CRcPtr<CParameter>& member, std::int32_t layer);
        virtual void notifyChanged(const MMU::CRcPtr<CParameter>& member);
        virtual bool isStoreAllowed();
    };

    class CParamSetMsgHandler;

    // Persistable: stored and loaded under the name. Serves no id until loaded.
    explicit CPublicParamSetPacker(const std::string& name);
    // Not persistable: a copy of the set, served and announced at once.
    explicit CPublicParamSetPacker(const CRwParamSet& set);
    // On the set's thread: unsubscribes everything, then deletes the packer.
    ~CPublicParamSetPacker() override;
    CPublicParamSetPacker(const CPublicParamSetPacker&) = delete;
    CPublicParamSetPacker& operator=(const CPublicParamSetPacker&) = delete;

    // Loads the stored state (a set that is not persistable is a failed check), then serves
    // and announces every member whatever the result; true when the stored state was read.
    bool load();
    // Nothing when unchanged; otherwise commit, clear TEMP and store. False only when a store
    // that was due failed.
    bool save();
    // The stored state again (a set that is not persistable is a failed check): every member
    // loses its TEMP value and takes its stored USER value (none when none is stored, the
    // EEPROM's where it keeps one); what changed is announced. False, changing nothing, when
    // the stored state cannot be loaded.
    bool reload();

    CParamSetPacker& getPacker() const { return *m_packer; }
    CRwParamSet& getParamSet() const;
    MMU::CRcPtr<CParameter> getParameter(std::int32_t id) const;
    bool isPersistable() const { return m_persistable; }

    // Handles the parameter as a received change request.
    void applyRequest(const MMU::CRcPtr<CParameter>& request);
    // Each callback once, called in the order added; null is ignored.
    void addCallback(CPublicParamSetPackerCB* callback);
    void removeCallback(CPublicParamSetPackerCB* callback);
    // Non-zero: every applied change, clear or reset is followed by save.
    void setAutoSave(std::int32_t autoSave) { m_autoSave = autoSave; }
    std::int32_t getAutoSave() const { return m_autoSave; }

    // The request handling (the handler's messages end here).
    void handleChangeRequest(const CParameter* request);
    void handleClearLayer(std::int32_t layer);
    void handleResetToFactory(std::int32_t scope);

private:
    // The request in the catalogue type of its id: converted between bool, long and float;
    // empty (with an Error) for a value that cannot stand for the type or cannot be stored
    // (a text over 65535 bytes).
    MMU::CRcPtr<CParameter> fitToCatalogueType(const MMU::CRcPtr<CParameter>& request) const;
    bool isStoreAllowed();
    // Through the persistence manager, waiting for the answer; false (traced, marked
    // changed) when the store failed.
    bool store();
    // One announcement per member of the set, then the callbacks for each, then auto-save.
    void announceChanged(const IParameterSet& changed);
    void notifyChanged(const MMU::CRcPtr<CParameter>& member);
    void autoSave();

    std::int32_t m_autoSave = 0;
    const bool m_persistable;
    CParamSetPacker* m_packer;
    CParamSetMsgHandler* m_handler;
    std::vector<CPublicParamSetPackerCB*> m_callbacks;
};

}  // namespace PARI
