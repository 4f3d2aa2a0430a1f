// The description of one side of an emulator operating item, sent once when the item is
// initialised: its id, kind (0 binary, 1 floating, 2 round), whether the output side sends
// it, and from the output side its text, value, display factor, range and unit (the input
// side sends empty texts and zeros). Not creatable by name.
//
// A receiver may filter by one item id (empty: every item). A receiver that takes the
// message always gets it through its thread's queue, even on the sender's thread and even
// when it asked for direct delivery. It overrides the first receive to see all nine fields,
// or the second for the first six.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace PFEI {

class CMsgPFEItemInitialized : public MSGI::TMessage<CMsgPFEItemInitialized> {
    QEL_MESSAGE_CLASS(CMsgPFEItemInitialized);
    using CMsgPFEItemInitializedSender = MSGI::TMsgSender<CMsgPFEItemInitialized>;
    class CMsgPFEItemInitializedReceiver;

    CMsgPFEItemInitialized() = default;
    CMsgPFEItemInitialized(const std::string& itemId, std::uint32_t itemType, bool output, const std::string& description,
                           double value, double factor, double rangeMin, double rangeMax, const std::string& unit)
        : m_itemId(itemId), m_itemType(itemType), m_output(output), m_description(description), m_value(value),
          m_factor(factor), m_rangeMin(rangeMin), m_rangeMax(rangeMax), m_unit(unit)
    {
    }

    const std::string& getItemId() const { return m_itemId; }
    std::uint32_t getItemType() const { return m_itemType; }
    bool isOutput() const { return m_output; }
    const std::string& getDescription() const { return m_description; }
    double getValue() const { return m_value; }
    double getFactor() const { return m_factor; }
    double getRangeMin() const { return m_rangeMin; }
    double getRangeMax() const { return m_rangeMax; }
    const std::string& getUnit() const { return m_unit; }

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "itemId", m_itemId);
        SERI::stream(c, "itemType", m_itemType);
        SERI::stream(c, "output", m_output);
        SERI::stream(c, "description", m_description);
        SERI::stream(c, "value", m_value);
        SERI::stream(c, "factor", m_factor);
        SERI::stream(c, "rangeMin", m_rangeMin);
        SERI::stream(c, "rangeMax", m_rangeMax);
        SERI::stream(c, "unit", m_unit);
    }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

private:
    std::string m_itemId;
    std::uint32_t m_itemType = 0;
    bool m_output = false;
    std::string m_description;
    double m_value = 0.0;
    double m_factor = 0.0;
    double m_rangeMin = 0.0;
    double m_rangeMax = 0.0;
    std::string m_unit;
};

class CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver : public MSGI::TMsgReceiver<CMsgPFEItemInitialized> {
public:
    // By default hands the first six fields to the second handler.
    void receive(const CMsgPFEItemInitialized& message) override;
    // Does nothing by default.
    virtual void receive(const std::string& itemId, std::uint32_t itemType, bool output, const std::string& description,
                         double value, double factor);

    // The item filter; both take the channel lock.
    void setItemId(const std::string& itemId);
    std::string getItemId() const;

protected:
    // Called on the sender's thread, under the channel lock, when the receiver takes a
    // description, before it is queued; does nothing by default. A viewer subscribes to the
    // item's value changes here, so that none sent after the description is lost.
    virtual void offered(const CMsgPFEItemInitialized&) {}

private:
    friend class CMsgPFEItemInitialized;
    // Read by deliver, under the channel lock.
    std::string m_itemId;
};

}  // namespace PFEI
