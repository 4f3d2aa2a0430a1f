// The sewing history: the recently sewn stitch patterns, most recent first, each with the
// settings the user had made to it (scale, balance, mirroring, tapering and the like). As a
// value model the entries are the items and the value is the selected entry; choosing one
// selects its pattern through the sewing control (CSewHistorySelection), which restores the
// entry's settings once after the pattern is loaded. Capacity 0 (the start) disables it and
// leaves the file alone.
//
// The file "sewhistory.bin" in the data root, binary stream format 3 (little-endian, no names):
//   int32 Version (1), int32 count, then per entry
//     int32 k, k value records (the entry values), int32 m, m value records (the settings)
//   value record: int16 Id, uint16 VARIANT_TYPE, the value in the form of its type.
// It is read whole by the first load once the capacity is set and replaced as a whole
// (temporary file, then rename) by every add. A damaged file gives the entries read before
// the damage; an unknown parameter id ends the reading ("No valid ParamId: <id>. Stop!").
//
// Owned by the sewing control; window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CReadParamSet.h"
#include "parameters/PARI/CRwParamSet.h"
#include "ui/UICSew/CSewHistorySelection.h"
#include "ui/UICSew/UICSewEvents.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UIF {
class CUIFSimpleTextProvider;
class CUIFStreamedBitmapProvider;
}  // namespace UIF

namespace UICSew {

class CUICSewModelHistory : public UIF::CUIFValueModel, public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr const char* kFileName = "sewhistory.bin";
    static constexpr std::int32_t kVersion = 1;
    // The longest file that is read.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    class CHistoryItem : public UIF::CUIFDefaultPresentationModel {
    public:
        // The entry values from the source's 43, 44, 45, 116 and 120 that have a value; the
        // settings copied when given.
        CHistoryItem(const CSewHistorySelection& control, const PARI::IParameterSet& source, const PARI::IParameterSet* settings);
        ~CHistoryItem() override;

        // Entry value 43 as text ("%.2f", "%d" or the first 99 characters).
        UIF::IUIFTextProvider* getValueTextProvider() override;
        // Entry value 44's bytes as a picture, white transparent; none without bytes.
        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        // Whether the sewing control lets the user choose a pattern.
        bool isEnabled() override;
        // Stores whether the entry matches the filter (notifies a change).
        void setEnabled(bool enabled) override;
        bool matchesFilter() const { return m_matches; }

        std::int32_t getObjectId() const { return m_objectId; }
        PARI::CRwParamSet& getEntryValues() { return m_entryValues; }
        PARI::CRwParamSet& getHistoryValues() { return m_historyValues; }
        // The history parameters as the machine has them now (the user's changes only).
        void captureSettings();

    private:
        std::function<bool()> m_selectionAllowed;
        PARI::CRwParamSet m_entryValues;
        PARI::CRwParamSet m_historyValues;
        std::int32_t m_objectId = 0;
        bool m_matches = true;
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_text;
        MMU::CRcPtr<UIF::CUIFStreamedBitmapProvider> m_bitmap;
        bool m_bitmapMade = false;
    };

    // A failed check without the control's callbacks (the control is not owned).
    explicit CUICSewModelHistory(CSewHistorySelection control);
    // Releases the entries and notifies; the file is not written.
    ~CUICSewModelHistory() override;

    // Value model: the entries, most recent at 0.
    float getMax() override;
    float getMin() override { return 0.0f; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    float getValue() override { return float(m_selected); }
    float getNumericValue() override { return getValue(); }
    // Chooses the entry: its pattern is selected, its settings follow the next load.
    void setValue(float value) override;

    void setCapacity(std::int32_t capacity);
    std::int32_t getCapacity() const { return m_capacity; }
    void locatePattern(const CConstNodePtr& node);
    void restoreSelectedSettings(const CConstNodePtr& node);
    void addPattern(const CConstNodePtr& node);
    void setFilterParameter(const MMU::CRcPtr<PARI::CParameter>& parameter);
    static bool isHistoryParameter(std::int32_t id);
    static const std::vector<std::int32_t>& historyParameterIds();

    // Fills an empty list from the file (capacity above 0); false when nothing could be read.
    bool load();
    // Replaces the file by the list; false when it could not be written.
    bool save();
    // The file's bytes for the list.
    std::string toBytes() const;
    // Reads entries from the bytes, at most the capacity; what reads soundly is kept.
    void fromBytes(const std::string& bytes);

    std::int32_t getEntryCount() const { return std::int32_t(m_entries.size()); }
    CHistoryItem* getEntry(std::int32_t index) const;
    bool isRestoreDone() const { return m_restoreDone; }

private:
    bool matches(CHistoryItem& entry);
    void releaseEntries();

    std::vector<CHistoryItem*> m_entries;
    std::int32_t m_capacity = 0;
    std::int32_t m_selected = -1;
    bool m_restoreDone = true;
    PARI::CRwParamSet m_filter;
    std::string m_fileName = kFileName;
    CSewHistorySelection m_control;
};

}  // namespace UICSew
