// The trace log model: a list of the machine's recent trace records, copied from the trace
// controller on request (a snapshot), one row per record; errors show active, warnings
// selected. writeSnapshot saves the parameter values and the records as "PC_CARD\log.txt":
//
//   *** Params Begin ***
//   QEL_AUDIO_OUTPUT_IS_ON: true          (every parameter with a value, in catalogue order)
//   *** Params End ***
//   !!Error:  UICUtil/WinThread>text      (level prefix of 10 characters, then the record's line)
//
// Lines end with CR LF; the file is written anew each time. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "system/TCS/CTraceRecord.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFValueModel.h"

namespace PARI {
class CVariant;
}

namespace UIF {
class IUIFTextProvider;
}

namespace UICUtil {

class CUITraceLog : public UIF::CUIFValueModel, public UICI::IUIThing {
public:
    static constexpr const char* kFileName = "PC_CARD\\log.txt";
    static constexpr std::size_t kMaxValueText = 60;

    // One row: the record's line; active for fatal errors and errors, selected for warnings.
    class CTraceEntry : public UIF::CUIFPresentationModel {
    public:
        explicit CTraceEntry(TCS::CTraceRecord record);
        UIF::IUIFTextProvider* getValueTextProvider() override;
        bool isActive() override;
        bool isSelected() override;
        const TCS::CTraceRecord& getRecord() const { return m_record; }

    private:
        TCS::CTraceRecord m_record;
        MMU::CRcPtr<UIF::IUIFTextProvider> m_text;
    };

    class CActionDoSnapshot : public UICI::IUIAction {
    public:
        explicit CActionDoSnapshot(CUITraceLog* log);
        void execute(float value) override;

    private:
        CUITraceLog* m_log;
    };

    class CActionWriteSnapshotToUSBStick : public UICI::IUIAction {
    public:
        explicit CActionWriteSnapshotToUSBStick(CUITraceLog* log);
        void execute(float value) override;

    private:
        CUITraceLog* m_log;
    };

    // The level prefix of a record's file line (10 characters).
    static const char* levelPrefix(std::int32_t level);
    // The text of a parameter value in the dump: strings and other types cut to 60 characters.
    static std::string valueText(const PARI::CVariant& value);

    CUITraceLog() = default;
    ~CUITraceLog() override;

    bool create() override;
    void terminate() override;

    CActionDoSnapshot* getActionDoSnapshot() const { return m_doSnapshot; }
    CActionWriteSnapshotToUSBStick* getActionWriteSnapshotToUSBStick() const { return m_writeSnapshot; }

    float getMin() override { return 0.0f; }
    float getMax() override { return static_cast<float>(m_entries.size()) - 1.0f; }
    float getValue() override { return getMax(); }
    // A new entry model owned by the caller; null outside the list.
    UIF::CUIFPresentationModel* getItemModel(float value) override;

    // Replaces the entries by the trace controller's records, then notifies.
    void doSnapshot();
    // Writes the file; takes a snapshot first while there are no entries.
    void writeSnapshot();

    const std::vector<TCS::CTraceRecord>& getEntries() const { return m_entries; }

private:
    std::vector<TCS::CTraceRecord> m_entries;
    CActionDoSnapshot* m_doSnapshot = nullptr;
    CActionWriteSnapshotToUSBStick* m_writeSnapshot = nullptr;
};

}  // namespace UICUtil
