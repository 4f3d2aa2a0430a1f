// The control of one operating item: a small floating window titled with the item id that shows
// value x factor ("%8.3lf") and, once the item's input side is known, an edit box and a "Set"
// button that ask the emulator for the typed value (divided by the factor, brought into shape
// by the item's kind) through CMsgPFEChangeItemValue; the shown value changes only when the
// emulator reports it. Whether the window is visible and where it stands are kept per item in
// the registry (key "Software\Halvorn\Qel\PFGWin32\OperatingItems\<item id>", values
// "Visible", "xPosition", "yPosition").
//
// Controls are made and found on the window thread (one per item id); everything else runs on
// the operating-items thread, which alone touches a control's value, text and windows.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"

namespace host {
class ToolWindow;
struct ToolMessage;
}  // namespace host

namespace PFGWin32 {

class COperatingItemsThread;

class COperatingItemControl {
public:
    static constexpr const char* keyPrefix = "Software\\Halvorn\\Qel\\PFGWin32\\OperatingItems\\";
    static constexpr const char* visibleName = "Visible";
    static constexpr const char* xPositionName = "xPosition";
    static constexpr const char* yPositionName = "yPosition";
    static constexpr int width = 150;
    static constexpr int height = 45;
    static constexpr int heightWithInput = 65;
    // The row of the item id at the top; the value and the input part below it.
    static constexpr int nameHeight = 20;
    // What applyInput reads of the edit box.
    static constexpr std::size_t inputLength = 29;

    virtual ~COperatingItemControl();
    // An entered value (internal unit) in, the value to ask for out.
    virtual double adjust(double x) const = 0;

    // Window thread. A second control for an id, or an unknown kind, is traced and refused
    // (null).
    static COperatingItemControl* create(const std::string& itemId, std::uint32_t itemType, const std::string& description,
                                         double value, double factor, double rangeMin, double rangeMax,
                                         const std::string& unit);
    // Null when the id has no control.
    static COperatingItemControl* find(const std::string& itemId);
    // Once no thread uses them any more.
    static void destroyAll();
    void setSender(PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender* sender) { m_sender = sender; }

    // Operating-items thread.
    void createWindows(COperatingItemsThread& thread);
    // Once per control: a second description of the input side changes nothing.
    void showInput(COperatingItemsThread& thread);
    void updateValue(COperatingItemsThread& thread, double value);
    void windowProc(COperatingItemsThread& thread, const host::ToolMessage& message);
    // Writes "Visible" and shows (on top, not activated) or hides the item window.
    void setVisible(COperatingItemsThread& thread, bool visible);
    void applyInput(COperatingItemsThread& thread);
    // Writes the item window's top-left corner.
    void savePosition(COperatingItemsThread& thread);

    const std::string& getItemId() const { return m_itemId; }
    const std::string& getTitle() const;
    const std::string& getValueText() const { return m_valueText; }
    double getValue() const { return m_value; }
    host::ToolWindow* getItemWindow() const { return m_itemWindow; }
    host::ToolWindow* getValueWindow() const { return m_valueWindow; }
    host::ToolWindow* getEditBox() const { return m_editBox; }
    host::ToolWindow* getSetButton() const { return m_setButton; }

    // value x factor as the window shows it.
    static std::string formatValue(double value, double factor);
    // The number at the start of the text, as the C library's atof reads it in the C locale;
    // 0 for text that is no number and for "nan".
    static double readNumber(const std::string& text);

protected:
    COperatingItemControl(const std::string& itemId, const std::string& description, double value, double factor,
                          double rangeMin, double rangeMax, const std::string& unit);

    double getRangeMin() const { return m_rangeMin; }
    double getRangeMax() const { return m_rangeMax; }

private:
    std::string key() const;
    bool readVisible() const;
    std::pair<int, int> getDefaultPosition(COperatingItemsThread& thread) const;
    void readPosition(int& x, int& y) const;
    void showValue(COperatingItemsThread& thread);

    std::string m_description;
    double m_factor;
    std::string m_itemId;
    double m_rangeMax;
    double m_rangeMin;
    std::string m_unit;  // kept, not shown
    std::string m_valueText;
    double m_value;
    host::ToolWindow* m_itemWindow = nullptr;
    host::ToolWindow* m_valueWindow = nullptr;
    host::ToolWindow* m_editBox = nullptr;
    host::ToolWindow* m_setButton = nullptr;
    bool m_inputShown = false;
    PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender* m_sender = nullptr;
};

// Kind 0: 0 stays 0, anything else becomes 1.
class CBinaryOperatingItemControl final : public COperatingItemControl {
public:
    using COperatingItemControl::COperatingItemControl;
    double adjust(double x) const override;
};

// Kind 1: held to the item's range.
class CFloatingOperatingItemControl final : public COperatingItemControl {
public:
    using COperatingItemControl::COperatingItemControl;
    double adjust(double x) const override;
};

// Kind 2: a position on a circle, brought into 0 up to but excluding 1.
class CRoundOperatingItemControl final : public COperatingItemControl {
public:
    using COperatingItemControl::COperatingItemControl;
    double adjust(double x) const override;
};

}  // namespace PFGWin32
