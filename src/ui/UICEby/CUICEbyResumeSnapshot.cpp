// The resume snapshot of the combined design: "ebysnapshot.dat" (version 2: the engine's
// snapshot parameter and its own data of every design) and "ebysnapshot.xml" (version 3: hoop
// id, the position of the reference stitch and the basting setting). Both are written anew and
// put in place only when complete; reading checks both files, the design data in a scratch
// design of the engine, before anything in the hoop changes.
#include <memory>

#include "interfaces/UEPI/IUepMGR.h"
#include "parameters/PARI/CReadParamSet.h"
#include "parameters/PARI/LastParameterNumber.h"
#include "platform/WrappingArithmetic.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/CTextFileOutput.h"
#include "ui/UICEby/CUICEbyAffineTransform.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/DesignWalks.h"
#include "ui/UICEby/TraceChannel.h"

using host::wrappingSub;

namespace UICEby {

namespace {

using namespace design_walks;

constexpr std::int32_t kDataVersion = 2;
constexpr std::int32_t kXmlVersion = 3;

struct SSnapshotXml {
    std::int32_t hoopId = -1;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t basting = 0;
};

void refuse(const char* file, const char* why)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CUICEbyCombinedDesign: resume snapshot ", file, " ", why);
}

// The five values of the ".xml" file, all read and of version 3.
bool readXml(SSnapshotXml& values)
{
    SERI::CTextFileInput in(CUICEbyCombinedDesign::kSnapshotXmlFile, SERI::kFormatXMLENV);
    if (!in.isOK()) return false;
    std::int32_t version = 0;
    in.readLong(version);
    if (!in.isOK() || version != kXmlVersion) {
        refuse(CUICEbyCombinedDesign::kSnapshotXmlFile, "is not of version 3");
        return false;
    }
    in.readLong(values.hoopId).readLong(values.x).readLong(values.y).readLong(values.basting);
    if (!in.isOK()) {
        refuse(CUICEbyCombinedDesign::kSnapshotXmlFile, "is incomplete");
        return false;
    }
    return true;
}

// Opens the ".dat" file and reads its head (version and parameter set); null when it is
// missing, and stated when present but unusable.
std::unique_ptr<SERI::CTextFileInput> openData(PARI::CReadParamSet& set, bool& present)
{
    auto in = std::make_unique<SERI::CTextFileInput>(CUICEbyCombinedDesign::kSnapshotDataFile, SERI::kFormatBinary);
    present = in->isOK();
    if (!present) return nullptr;
    std::int32_t version = 0;
    in->readLong(version);
    if (!in->isOK() || version != kDataVersion) {
        refuse(CUICEbyCombinedDesign::kSnapshotDataFile, "is not of version 2");
        return nullptr;
    }
    in->readComplexType(set);
    if (!in->isOK()) {
        refuse(CUICEbyCombinedDesign::kSnapshotDataFile, "has no readable parameter set");
        return nullptr;
    }
    return in;
}

// Whether the ".dat" file can be used: missing (present false), or of version 2 with a readable
// parameter set and design data that read into a scratch design of the engine, which is then
// deleted.
bool dataUsable(bool& present)
{
    PARI::CReadParamSet set;
    std::unique_ptr<SERI::CTextFileInput> in = openData(set, present);
    if (!present) return true;
    if (in == nullptr) return false;
    UEPI::IUepMGR* engine = UEPI::IUepMGR::getInstance();
    std::unique_ptr<UEPI::IDesign> scratch(engine == nullptr ? nullptr : engine->createDesign());
    const bool read = scratch != nullptr && scratch->restoreDesign(*in, set) != nullptr && in->isOK();
    if (!read) refuse(CUICEbyCombinedDesign::kSnapshotDataFile, "holds no readable designs");
    return read;
}

// The first stitch of the first design that is not the basting stitches; (0, 0) without one.
void referenceStitch(const std::vector<UEPI::IDesign*>& all, std::int32_t& x, std::int32_t& y)
{
    x = 0;
    y = 0;
    for (UEPI::IDesign* design : all) {
        if (design->getName() == CUICEbyCombinedDesign::kBastingName) continue;
        forEachCoordinate(design, [&](const UEPI::IStitchCoord& c, std::int32_t) {
            if (!c.isStitch()) return true;
            truncatedPosition(c, x, y);
            return false;
        });
        return;
    }
}

}  // namespace

void CUICEbyCombinedDesign::writeEngineData(SERI::IOutputStreamer& writer)
{
    if (m_root != nullptr) m_root->writeDesigns(writer);
}

void CUICEbyCombinedDesign::writeResumeSnapshot()
{
    {
        SERI::CTextFileOutput out(0, kSnapshotDataFile, SERI::kFormatBinary);
        if (out.isOK()) {
            out.writeLong(kDataVersion);
            PARI::CReadParamSet set;
            UEPI::IDesign::CParameterPtr parameter;
            getSnapshotParameter(parameter);
            if (!parameter.isNull()) set.add(parameter);
            out.writeComplexType(set);
            writeEngineData(out);
            out.close();
        }
    }
    writeResumeSnapshotXml();
}

void CUICEbyCombinedDesign::writeResumeSnapshotXml()
{
    SERI::CTextFileOutput out(0, kSnapshotXmlFile, SERI::kFormatXMLENV);
    if (!out.isOK()) return;
    const std::int32_t hoopId = m_hoop == nullptr ? -1 : static_cast<std::int32_t>(m_hoop->getValue());
    std::int32_t x = 0;
    std::int32_t y = 0;
    referenceStitch(designs(), x, y);
    const std::int32_t basting = PARI::lastParameterLong(kBastingParameter).value_or(0);
    out.writeLong(kXmlVersion).writeLong(hoopId).writeLong(x).writeLong(y).writeLong(basting);
    out.close();
}

std::int32_t CUICEbyCombinedDesign::readResumeSnapshot()
{
    // Everything is checked before the hoop changes: a ".dat" that is there must be readable
    // (a missing one only means no designs), and the ".xml" must be complete.
    bool dataPresent = false;
    if (!dataUsable(dataPresent)) return -1;
    SSnapshotXml values;
    if (!readXml(values)) return -1;

    bool designsRead = false;
    if (dataPresent && m_root != nullptr) {
        PARI::CReadParamSet set;
        bool present = false;
        std::unique_ptr<SERI::CTextFileInput> in = openData(set, present);
        if (in != nullptr) {
            clear();
            designsRead = m_root->restoreDesign(*in, set) != nullptr;
        }
    }
    if (m_hoop != nullptr) m_hoop->selectHoop(values.hoopId, true);
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendLong(kBastingParameter, values.basting);
    if (!designsRead) return values.hoopId;

    for (UEPI::IDesign* design : designs()) {
        UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> layers;
        design->getStopLayers(layers);
        if (layers.get() != nullptr && isStoneTool(classifyStopLayerTool(layers.get()->getFirst()))) design->prepareToolLayer();
    }
    setStopLayerMode(false);
    selectDesign(-1);
    refreshDependentModels();
    ensureEntries(nullptr);
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    forEachCoordinate(m_root, [&](const UEPI::IStitchCoord& c, std::int32_t) {
        if (!c.isStitch()) return true;
        truncatedPosition(c, x0, y0);
        return false;
    });
    // The move wraps for a stitch far off.
    CUICEbyAffineTransform move;
    move.translate(wrappingSub(values.x, x0), wrappingSub(values.y, y0));
    m_root->applyTransform(move);
    for (const auto& entry : m_entries) {
        if (!entry->isRootEntry()) entry->updatePosition();
    }
    if (CDesignEntry* root = getRootEntry()) root->updatePosition();
    notifyChanged(true, kChanged);
    return values.hoopId;
}

}  // namespace UICEby
