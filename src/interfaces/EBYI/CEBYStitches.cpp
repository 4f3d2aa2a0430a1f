/*
 * Stores a design as packed 32-bit stitches plus a list of layers, and finds the layer a stitch
 * belongs to. The layer number is kept in the top byte of a stitch up to a cap; from the cap on,
 * the stitch ranges held by the layers decide. Serialisation writes the layers before the stitches
 * and uses the factory for layer objects.
 */
#include "interfaces/EBYI/CEBYStitches.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "interfaces/EBYI/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace EBYI {

// Packs x, y, kind and layer into one byte each, lowest first: x -1, y 2, kind 1, layer 0 give
// 0x000102FF. The first three keep just their low 8 bits, while the layer is clamped, so a
// negative one becomes 0 and a large one becomes kLayerCap.
CEBYStitches::CStitch::CStitch(std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t layer)
    : m_value((static_cast<std::uint32_t>(x) & 0xFFU) | ((static_cast<std::uint32_t>(y) & 0xFFU) << 8) |
              ((static_cast<std::uint32_t>(kind) & 0xFFU) << 16) |
              (static_cast<std::uint32_t>(std::clamp(layer, 0, kLayerCap)) << 24))
{
}

// Copies field by field with a fresh base part; a new field must be added here and in operator= as
// well.
CEBYStitches::CLayer::CLayer(const CLayer& other)
    : SERI::IComplexType(),
      m_designTimeS(other.m_designTimeS),
      m_layerTimeS(other.m_layerTimeS),
      m_mode(other.m_mode),
      m_paramSet(other.m_paramSet),
      m_stitchIdxFirst(other.m_stitchIdxFirst),
      m_stitchIdxLast(other.m_stitchIdxLast)
{
}

CEBYStitches::CLayer& CEBYStitches::CLayer::operator=(const CLayer& other)
{
    m_designTimeS = other.m_designTimeS;
    m_layerTimeS = other.m_layerTimeS;
    m_mode = other.m_mode;
    m_paramSet = other.m_paramSet;
    m_stitchIdxFirst = other.m_stitchIdxFirst;
    m_stitchIdxLast = other.m_stitchIdxLast;
    return *this;
}

void CEBYStitches::CLayer::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "DesignTimeS", m_designTimeS);
    SERI::stream(c, "LayerTimeS", m_layerTimeS);
    std::int32_t mode = m_mode;
    SERI::stream(c, "Mode", mode);
    // Copied back so that a mode read in by the context reaches the member.
    m_mode = mode;
    SERI::stream(c, "StitchIdxFirst", m_stitchIdxFirst);
    SERI::stream(c, "StitchIdxLast", m_stitchIdxLast);
    SERI::CComplexAttribute paramSet("ParamSet", &m_paramSet);
    c.streamComplexAttribute(paramSet);
}

SERI::IComplexType* CEBYStitches::CEBYStitchFactory::create(const std::string& typeName)
{
    // An unknown type name gives null.
    return typeName == "CLayer" ? new CLayer : nullptr;
}

CEBYStitches::CEBYStitches(std::int32_t reserve)
{
    // A negative count would turn into a huge size in the cast, hence the floor of 0.
    m_stitches.reserve(static_cast<std::size_t>(std::max(reserve, 0)));
}

CEBYStitches::~CEBYStitches()
{
    // The layers are held by raw pointers that this object owns.
    for (CLayer* layer : m_layers) delete layer;
}

void CEBYStitches::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Layers", m_layers, m_factory);
    SERI::stream(c, "Stitches", m_stitches);
}

std::optional<CEBYStitches::CStitch> CEBYStitches::getStitch(std::int32_t index) const
{
    // With no stitches there is no last one to fall back on, so this test must precede the
    // replacement below: of 10 stitches, index 12 gives number 9.
    if (index < 0 || m_stitches.empty()) return std::nullopt;
    const std::int32_t count = getStitchCount();
    if (index >= count) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CStitch::getStitch(): index ", index,
                  " exceeds stitch-count of ", count, ". Taking last stitch.");
        index = count - 1;
    }
    return CStitch::fromValue(m_stitches[static_cast<std::size_t>(index)]);
}

const CEBYStitches::CLayer& CEBYStitches::getLayer(std::int32_t index) const
{
    // Unlike getStitch, this replaces no bad index; the caller must stay within the layer count.
    QEL_ASSERT(index >= 0 && index < getLayerCount());
    return *m_layers[static_cast<std::size_t>(index)];
}

std::int32_t CEBYStitches::getLayerIndexOfStitch(std::int32_t stitchIndex) const
{
    const std::optional<CStitch> stitch = getStitch(stitchIndex);
    if (!stitch) return kNoLayer;
    const std::int32_t byte = stitch->getLayer();
    // Below the cap the byte is the exact layer index, though it may name a layer that the list
    // lacks.
    if (byte < CStitch::kLayerCap) return byte < getLayerCount() ? byte : kNoLayer;
    // A byte at the cap means this layer or a later one, so the search starts there and takes the
    // first range holding the index, both ends included.
    for (std::int32_t i = CStitch::kLayerCap; i < getLayerCount(); ++i) {
        const CLayer& layer = *m_layers[static_cast<std::size_t>(i)];
        if (layer.getStitchIdxFirst() <= stitchIndex && stitchIndex <= layer.getStitchIdxLast()) return i;
    }
    return kNoLayer;
}

}  // namespace EBYI
