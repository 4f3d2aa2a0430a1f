// The observables list of the service windows: one row per registered observable value
// ("name: 5", "name: 1.500000") and per observable reactive (the class of its current state) or
// script runner ("script: status"), rebuilt every second once a widget first shows the list.
// The rows come from the observables admin writing every entry into this model as a typed
// writer: a text starts a line, the next number or text completes it. With a filter, only the
// observable named exactly so starts a line, and the model's text is that row's.
//
// Window thread only.
#pragma once

#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIModelObservables : public UIF::CUIFValueModel, public BTI::ITypedWriter, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kRefreshMs = 1'000;

    // One row: its text, fixed at construction.
    class CObservable : public UIF::CUIFDefaultPresentationModel {
    public:
        explicit CObservable(std::string text) : m_text(std::move(text)) {}
        UIF::IUIFTextProvider* getValueTextProvider() override;
        const std::string& getText() const { return m_text; }

    private:
        std::string m_text;
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_provider;
    };

    explicit CUIModelObservables(std::string filter = {});
    ~CUIModelObservables() override;

    // The first call refreshes and starts the refresh every second.
    void customizeWidget(UIF::CUIFWidget* widget) override;
    void receive(const MSGI::CMsgTimer& tick) override;
    // Rebuilds the rows from the observables admin and notifies.
    void refresh();

    float getMin() override { return 0.0f; }
    float getMax() override { return static_cast<float>(m_rows.size()) - 1.0f; }
    float getValue() override { return -1.0f; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    // None without a filter; with one, the first row's text (none without a row).
    UIF::IUIFTextProvider* getValueTextProvider() override;

    std::size_t getRowCount() const { return m_rows.size(); }
    const std::string& getRowText(std::size_t index) const { return m_rows.at(index)->getText(); }

    // The writer side.
    void flush() override {}
    int getCurrentPos() override { return 0; }
    bool isOK() override { return true; }
    ITypedWriter& writeUChar(unsigned char) override { return *this; }
    ITypedWriter& writeByteArray(const BTI::CByteArray&) override { return *this; }
    ITypedWriter& writeUShort(std::uint16_t value) override { return number(value); }
    ITypedWriter& writeULong(std::uint32_t value) override { return number(static_cast<std::int32_t>(value)); }
    ITypedWriter& writeString(const std::string& value) override;
    ITypedWriter& writeShort(std::int16_t value) override { return number(value); }
    ITypedWriter& writeLong(std::int32_t value) override { return number(value); }
    ITypedWriter& writeFloat(float value) override { return decimal(value); }
    ITypedWriter& writeDouble(double value) override { return decimal(value); }
    ITypedWriter& writeChar(char) override { return *this; }
    void setCurrentPos(int) override {}
    int writeBytes(const void*, int length) override { return length; }
    int writeRaw(const void*, int length) override { return length; }

private:
    ITypedWriter& number(std::int32_t value);
    ITypedWriter& decimal(double value);
    void complete(std::string line);
    void clearRows();

    std::string m_filter;
    bool m_started = false;
    // Set while the reactives write themselves.
    bool m_reactives = false;
    bool m_hasPending = false;
    std::string m_pending;
    std::vector<MMU::CRcPtr<CObservable>> m_rows;
};

}  // namespace UICUtil
