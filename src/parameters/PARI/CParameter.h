// The value holder of one catalogue parameter: values in the layers 0 "DEFAULT", 1 "USER" and
// 2 "TEMP", a minimum and a maximum, each a counted CVariant named by its 16-bit handle. The
// value of a layer is looked up from that layer downwards (TEMP, then USER, then DEFAULT);
// TEMP is set under the range rules. Parameters come from the "CParameter" pool (25,000
// blocks; beyond it from the heap, which works alike), are passed around as
// MMU::CRcPtr<CParameter> and share their values with their copies. Observers and a dynamic
// range live in a pooled CParameterAdditionalData made on first use.
//
// A value or additional-data record the pools could only serve from the heap has no handle
// and cannot be stored: the operation that needed it leaves the parameter as it was and
// traces an Error on "PARI".
//
// A parameter is changed only by the thread that owns it; observers run on that thread.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/ClassPool.h"
#include "parameters/PARI/CVariant.h"
#include "serialisation/SERI/IComplexType.h"

namespace PARI {

class CParameterAdditionalData;

class CParameter {
    QEL_DECLARE_POOL(CParameter);

public:
    enum ELayer : std::int32_t { Default = 0, User = 1, Temp = 2 };
    static constexpr std::uint32_t kPoolSize = 25000;
    // The ids the live-count tables cover: 0 to 707.
    static constexpr std::int32_t kLiveCountIds = 708;

    // The observer of a parameter: told after every change, on the changing thread.
    class CParameterCB {
    public:
        virtual ~CParameterCB();
        virtual void parameterChanged(CParameter& changed);
    };

    class CStreamer;

    // A null DEFAULT becomes a new empty value; MIN and MAX only when given. Id -1 is a
    // failed check.
    explicit CParameter(std::int32_t id, CVariant* defaultValue = nullptr, CVariant* min = nullptr,
                        CVariant* max = nullptr);
    // Shares all five values; a dynamic range is copied, observers are not.
    CParameter(const CParameter& other);
    CParameter& operator=(const CParameter&) = delete;

    CParameter* clone() const;
    // Takes over the values and dynamic range of a parameter of the same id (another id is a
    // failed check); nothing is notified.
    void assign(const CParameter& other);

    void addRef();
    // The last release frees the values, the additional data and the block.
    void release();

    std::int32_t getId() const { return m_id; }
    std::uint32_t getType() const;
    const char* getName() const;

    // The value of the layer, with fall-back to the lower layers; none when no layer on the way
    // holds one. TEMP with fall-back answers a copy cut to the dynamic range while one is set
    // (kept by the parameter and refreshed by the next such read).
    const CVariant* getValue(std::int32_t layer, bool fallBack) const;
    bool hasLayer(std::int32_t layer) const;
    bool isLayerEmpty(std::int32_t layer, bool fallBack) const;
    static bool hasValue(const MMU::CRcPtr<CParameter>& parameter, std::int32_t layer, bool fallBack);
    static bool hasValueConst(const MMU::CRcPtrConst<CParameter>& parameter, std::int32_t layer, bool fallBack);
    static bool isPointerEmpty(const MMU::CRcPtr<CParameter>& parameter) { return parameter.isNull(); }
    static bool isPointerEmpty(const MMU::CRcPtrConst<CParameter>& parameter) { return parameter.isNull(); }
    // -1 for an empty pointer.
    static std::int32_t getIdOf(const MMU::CRcPtr<CParameter>& parameter);
    static std::int32_t getIdOf(const MMU::CRcPtrConst<CParameter>& parameter);
    bool isNumericWithValue(std::int32_t layer, bool fallBack) const;

    // The dynamic bound while set, else the MIN / MAX value, else none.
    const CVariant* getMin() const;
    const CVariant* getMax() const;
    // The MIN / MAX value itself is missing or empty.
    bool hasNoMin() const;
    bool hasNoMax() const;

    // Each setter takes a reference on the value (a value nobody else holds is freed when it
    // is not stored) and notifies. Null clears DEFAULT and USER; neither tests the range.
    void setDefault(CVariant* value);
    void setUser(CVariant* value);
    // Null clears TEMP; otherwise stored under the range rules (the value may be clamped in
    // place, so pass a value of your own). Notifies when TEMP changed.
    void setTemp(CVariant* value);
    // A new value of the catalogue type (bool, long or float; any other is a failed check).
    void setTempFloat(float number);
    void setTempLong(std::int32_t number);
    void setTempBool(bool value);
    void setUserFloat(float number);
    void setUserLong(std::int32_t number);
    void setUserBool(bool value);
    // A null bound is a failed check.
    void setMin(CVariant* value);
    void setMax(CVariant* value);
    void setDynamicMin(CVariant* value);
    void setDynamicMax(CVariant* value);
    void clearDynamicMin();
    void clearDynamicMax();
    void clearTemp();
    // DEFAULT: a failed check. USER: only with catalogue flag 0x02. True (and notified) when a
    // value was removed.
    bool clearLayer(std::int32_t layer);

    // Each observer once, called in the order added; null is ignored.
    void addObserver(CParameterCB* observer);
    void removeObserver(CParameterCB* observer);

    // Same id and equal TEMP values with fall-back.
    bool operator==(const CParameter& other) const;
    bool operator!=(const CParameter& other) const { return !(*this == other); }
    // The TEMP values with fall-back compared in this parameter's catalogue type.
    bool isLess(const CParameter& other) const;
    bool isGreater(const CParameter& other) const;

    // The parameter objects of an id alive now, and the most ever; 0 outside 0 to 707.
    static std::int32_t getLiveCount(std::int32_t id);
    static std::int32_t getMaxLiveCount(std::int32_t id);

    // "NAME" or "NAME::DEFAULT", "NAME::USER", "NAME::TEMP" (another layer word gives TEMP):
    // true when the name is in the catalogue; the id is -1 otherwise.
    static bool parseReference(const std::string& text, std::int32_t& id, std::int32_t& layer);

private:
    struct CBlank {};
    // No values at all (the reader of CStreamer); counted.
    CParameter(std::int32_t id, CBlank);
    ~CParameter();

    CParameterAdditionalData* additional() const;
    // The additional data, made when missing; none when the pool has no handle left.
    CParameterAdditionalData* ensureAdditional();
    bool hasDynamicBound() const;
    bool isOutOfRange(const CVariant& value) const;
    void setNumber(std::uint16_t& slot, double number);
    void notify();
    static void countUp(std::int32_t id);
    static void countDown(std::int32_t id);

    friend class CStreamer;

    std::uint16_t m_id;
    std::uint16_t m_refCount = 0;
    std::uint16_t m_additional = CVariant::kNoHandle;
    std::uint16_t m_default = CVariant::kNoHandle;
    std::uint16_t m_max = CVariant::kNoHandle;
    std::uint16_t m_min = CVariant::kNoHandle;
    std::uint16_t m_temp = CVariant::kNoHandle;
    std::uint16_t m_user = CVariant::kNoHandle;
};

// Reads and writes a parameter as the object "Parameter" through a counted pointer. In the
// configuration dialect: "ID", then "Min", "Max", "Def", "Usr", "Tmp" (those present, each
// of the catalogue type). In every other form: "PARAM_ID", then the "VARIANT" objects
// "MIN_VALUE", "VALUE" (DEFAULT) and "MAX_VALUE"; USER and TEMP are not part of it.
//
// Reading empties the target first and fills it with a new parameter of the id read. An id
// outside the catalogue is bad format (state 3, an Error line on "PARI") and leaves the target
// empty; a value whose type does not fit the catalogue type (a text for a number, a number
// for a text or vector) is dropped with an Error line.
class CParameter::CStreamer : public SERI::IComplexType {
public:
    explicit CStreamer(MMU::CRcPtr<CParameter>* target) : m_target(target) {}

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    const char* getName() const override { return "Parameter"; }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

private:
    enum { kMin, kMax, kDefault, kUser, kTemp, kValueCount };

    void serializeConfiguration(SERI::ISerContext& context, bool reading);
    void serializeObject(SERI::ISerContext& context, bool reading);
    // The id read is in the catalogue; otherwise the input is marked bad.
    bool acceptId();
    // A value read fits the catalogue type of the id; otherwise it is dropped.
    void checkValue(MMU::CRcPtr<CVariant>& value, const char* name);

    MMU::CRcPtr<CParameter>* m_target;
    SERI::IInputStreamer* m_input = nullptr;
    MMU::CRcPtr<CVariant> m_values[kValueCount];
    std::uint16_t m_id = 0;
    std::uint16_t m_objectId = 0;
    bool m_accepted = false;
};

}  // namespace PARI
