// The operating items: expressions through which a person watches and changes the emulated
// machine, known by an item id (attribute "ItemId", Text). An output item shows the value of
// its input "Value" and describes the item (text, display factor, range, unit); an input item
// is an input expression whose value the user sets. The output item and the input items of
// one id belong together. Each kind (0 binary, 1 floating, 2 round) is a class of its own.
//
// In the emulator's initialisation step every top-level output item announces itself with
// CMsgPFEItemInitialized (its value at that moment and its texts) and from then on reports each
// change of its value with CMsgPFEItemValueChanged; after it, the top-level input items of its
// id announce themselves and take CMsgPFEChangeItemValue for exactly that id (on the thread
// that made them, the emulator's).
#pragma once

#include <cstdint>
#include <string>

#include "emulator/PFE/CInputExpression.h"
#include "emulator/PFE/COutputExpression.h"
#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemInitialized.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"

namespace PFE {

class CItem : public PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedSender {
public:
    std::uint32_t getKind() const { return m_kind; }

protected:
    explicit CItem(std::uint32_t kind) : m_kind(kind) {}

    std::string m_itemId;

private:
    const std::uint32_t m_kind;
};

// "InitialValue" (Float) and "ItemId".
class CInputItem : public CItem, public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueReceiver, public CInputExpression {
public:
    void resolve() override;
    std::string getItemId() const override { return m_itemId; }
    // Observes its id, then announces itself with the input side's empty texts and zeros.
    void initializeItem(TokenPtr token) override;
    // A change for exactly its id sets the value.
    void receive(std::string itemId, double value) override;
    using CInputExpression::receive;

protected:
    explicit CInputItem(std::uint32_t kind) : CItem(kind) {}
};

// "Value", then "ItemId", "Description" (Text), "Factor", "RangeMin", "RangeMax" (Float) and
// "Unit" (Text). Factor and unit are only announced, never applied.
class COutputItem : public PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedSender, public CItem, public COutputExpression {
public:
    void resolve() override;
    std::string getItemId() const override { return m_itemId; }
    // Announces the item with its current value; changes are reported from then on.
    void initializeItem(TokenPtr token) override;
    void onValueChanged(double value) override;

protected:
    explicit COutputItem(std::uint32_t kind) : CItem(kind) {}

private:
    std::string m_description;
    double m_factor = 1.0;
    double m_rangeMin = 0.0;
    double m_rangeMax = 0.0;
    std::string m_unit;
    // Set and read under the expression lock.
    bool m_announced = false;
};

class CBinaryInputItem : public CInputItem {
    QEL_EXPRESSION_TYPE("BinaryInputItem");
    CBinaryInputItem() : CInputItem(0) {}
};

class CFloatingInputItem : public CInputItem {
    QEL_EXPRESSION_TYPE("FloatingInputItem");
    CFloatingInputItem() : CInputItem(1) {}
};

class CRoundInputItem : public CInputItem {
    QEL_EXPRESSION_TYPE("RoundInputItem");
    CRoundInputItem() : CInputItem(2) {}
};

class CBinaryOutputItem : public COutputItem {
    QEL_EXPRESSION_TYPE("BinaryOutputItem");
    CBinaryOutputItem() : COutputItem(0) {}
};

class CFloatingOutputItem : public COutputItem {
    QEL_EXPRESSION_TYPE("FloatingOutputItem");
    CFloatingOutputItem() : COutputItem(1) {}
};

class CRoundOutputItem : public COutputItem {
    QEL_EXPRESSION_TYPE("RoundOutputItem");
    CRoundOutputItem() : COutputItem(2) {}
};

}  // namespace PFE
