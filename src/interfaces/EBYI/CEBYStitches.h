// The stitch model that passes from the embroidery screens to the embroidery module: a whole
// design as packed four-byte stitches (x, y, kind, layer) and its layers, each covering a
// range of stitches. It is shared through CRcPtr<CEBYStitches> and read-only once sent.
//
//     MMU::CRcPtr<EBYI::CEBYStitches> model(new EBYI::CEBYStitches(count));
//     model->addStitch(EBYI::CEBYStitches::CStitch(x, y, kind, layer));
//     model->addLayer(layer);   // a copy of the record
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/MMU/CRefCounted.h"
#include "parameters/PARI/CReadParamSet.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace EBYI {

class CEBYStitches : public SERI::IComplexType, public MMU::CRefCounted {
public:
    static constexpr std::int32_t kDefaultReserve = 5000;
    // The answer of getLayerIndexOfStitch when no layer holds the stitch.
    static constexpr std::int32_t kNoLayer = -1;

    // One stitch: byte 0 x, byte 1 y, byte 2 kind, byte 3 the layer index capped at 255.
    class CStitch {
    public:
        static constexpr std::int32_t kLayerCap = 255;

        CStitch(std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t layer);
        static CStitch fromValue(std::uint32_t value) { return CStitch(value); }

        std::uint8_t getX() const { return byte(0); }
        std::uint8_t getY() const { return byte(1); }
        std::uint8_t getKind() const { return byte(2); }
        std::uint8_t getLayer() const { return byte(3); }
        std::uint32_t getValue() const { return m_value; }

    private:
        explicit CStitch(std::uint32_t value) : m_value(value) {}
        std::uint8_t byte(int n) const { return static_cast<std::uint8_t>(m_value >> (8 * n)); }

        std::uint32_t m_value;
    };

    class CLayer : public SERI::IComplexType {
    public:
        CLayer() = default;
        CLayer(const CLayer& other);
        CLayer& operator=(const CLayer& other);

        const char* getName() const override { return "CLayer"; }
        void serialize(SERI::ISerContext& c) override;
        std::uint16_t getObjectId() const override { return 1; }
        void setObjectId(std::uint16_t) override {}

        std::int32_t getDesignTimeS() const { return m_designTimeS; }
        std::int32_t getLayerTimeS() const { return m_layerTimeS; }
        std::int32_t getMode() const { return m_mode; }
        const PARI::CReadParamSet& getParamSet() const { return m_paramSet; }
        std::int32_t getStitchIdxFirst() const { return m_stitchIdxFirst; }
        std::int32_t getStitchIdxLast() const { return m_stitchIdxLast; }
        void setDesignTimeS(std::int32_t value) { m_designTimeS = value; }
        void setLayerTimeS(std::int32_t value) { m_layerTimeS = value; }
        void setMode(std::int32_t value) { m_mode = value; }
        PARI::CReadParamSet& getParamSet() { return m_paramSet; }
        void setStitchIdxFirst(std::int32_t value) { m_stitchIdxFirst = value; }
        void setStitchIdxLast(std::int32_t value) { m_stitchIdxLast = value; }

    private:
        std::int32_t m_designTimeS = 0;
        std::int32_t m_layerTimeS = 0;
        std::int32_t m_mode = 0;
        PARI::CReadParamSet m_paramSet;
        std::int32_t m_stitchIdxFirst = 0;
        std::int32_t m_stitchIdxLast = 0;
    };

    // Makes the items of "Layers": a CLayer for "CLayer", none for any other name.
    class CEBYStitchFactory : public SERI::IComplexTypeFactory {
    public:
        SERI::IComplexType* create(const std::string& typeName) override;
    };

    explicit CEBYStitches(std::int32_t reserve = kDefaultReserve);
    ~CEBYStitches() override;
    CEBYStitches(const CEBYStitches&) = delete;
    CEBYStitches& operator=(const CEBYStitches&) = delete;

    const char* getName() const override { return "CEBYStitches"; }
    void serialize(SERI::ISerContext& c) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    void addLayer(const CLayer& layer) { m_layers.push_back(new CLayer(layer)); }
    void addStitch(const CStitch& stitch) { m_stitches.push_back(stitch.getValue()); }
    std::int32_t getStitchCount() const { return static_cast<std::int32_t>(m_stitches.size()); }
    std::int32_t getLayerCount() const { return static_cast<std::int32_t>(m_layers.size()); }
    // The stitch at the index; an index at or beyond the end gives the last stitch (with an
    // Error line), a negative index or an empty model none.
    std::optional<CStitch> getStitch(std::int32_t index) const;
    // An index outside the layers is a failed check.
    const CLayer& getLayer(std::int32_t index) const;
    // The layer that holds the stitch: its layer byte, or for 255 the first layer from 255 on
    // whose range holds it; kNoLayer when there is no such layer or no such stitch.
    std::int32_t getLayerIndexOfStitch(std::int32_t stitchIndex) const;

private:
    std::vector<std::uint32_t> m_stitches;
    std::vector<CLayer*> m_layers;
    CEBYStitchFactory m_factory;
};

}  // namespace EBYI
