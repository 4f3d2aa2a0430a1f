/*
 * Loads, saves and deletes stitch designs on a storage device through a catalogue, converting
 * between the editor's points and a design's stitches. Commands and the mode model both lead to
 * setMode, and m_mode then decides what visitEntry does with a chosen entry. Readers and writers
 * arrive in onReceiveReader and onReceiveWriter, which run the pending action through
 * finishOperation when their work is done. The working design m_design is shared: entering save
 * mode fills it from the editor, and loading replaces it, so save mode must come before anything
 * that measures, draws or writes the design to be saved.
 */
#include "ui/UICSew/CUICSewUSBStickDevice.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "framework/TCSI/Assertion.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/UEPI/Designs.h"
#include "interfaces/UEPI/IUepMGR.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PCC/CCatalogNode.h"
#include "persistence/SDDI/ILogicDevice.h"
#include "serialisation/SERI/ISerializable.h"
#include "ui/UICEby/BoundedEntryReader.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICSew/CSewEntryContent.h"
#include "ui/UICSew/TraceChannel.h"
#include "ui/UICUtil/CUIActionMsg.h"
#include "ui/UICUtil/CatalogEntryQuestions.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICSew {

namespace {

bool isStickProgram(const std::string& name)
{
    constexpr std::string_view suffix(CUICSewUSBStickDevice::kProgramSuffix);
    // The size check comes first because the unsigned subtraction would wrap for a name shorter
    // than the suffix.
    return name.size() >= suffix.size() && std::string_view(name).substr(name.size() - suffix.size()) == suffix;
}

bool isNewEntryRow(const PCC::CCatalogNode& node) { return (node.getFlags() & PCC::CCatalogNode::kFlagEmptyRow) != 0; }

// The working design as the content of an entry.
class CStickDesignContent : public SERI::ISerializable {
public:
    explicit CStickDesignContent(UEPI::IDesign& design) : m_design(design) {}
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override { return streamer; }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override
    {
        // The result is kept because writeTo can return just the streamer; onReceiveWriter asks
        // for it through written().
        m_written = m_design.write(streamer);
        return streamer;
    }
    const char* getName() const override { return "EBYDesign"; }
    bool written() const { return m_written; }

private:
    UEPI::IDesign& m_design;
    bool m_written = false;
};

}  // namespace

// Action ----------------------------------------------------------------------------------

CUICSewUSBStickDevice::CAction::CAction(std::int32_t command, CUICSewUSBStickDevice* device, UIF::IUIFActionCB* action)
    : m_command(command), m_device(device), m_action(action)
{
    QEL_ASSERT(device != nullptr);
    if (m_action != nullptr) m_action->addRef();
}

CUICSewUSBStickDevice::CAction::~CAction()
{
    if (m_action != nullptr) m_action->release();
}

void CUICSewUSBStickDevice::CAction::execute(PegThing*) { m_device->executeCommand(m_command, m_action); }

// Device ----------------------------------------------------------------------------------

CUICSewUSBStickDevice::CUICSewUSBStickDevice(UICUtil::CUIStorageDeviceCatalog* catalog, CUIStitchEditor* editor)
    : m_editor(editor), m_catalog(catalog)
{
    QEL_ASSERT(catalog != nullptr);
    QEL_ASSERT(editor != nullptr);
    UEPI::IUepMGR* engine = UEPI::IUepMGR::getInstance();
    QEL_ASSERT(engine != nullptr);
    m_catalog->setCatalogCB(this);
    m_catalog->setFolderPresentation(kFolderPresentation);
    m_catalog->setEntryPresentation(kEntryPresentation);
    m_catalog->setSortOrder(-1, true);
    m_modeModel = new UIF::CUIFDefaultValueModel(0);
    m_modeModel->addRef();
    m_modeModel->attach(this);
    m_design.reset(engine->createDesign());
    QEL_ASSERT(m_design != nullptr);
    m_combined = std::make_unique<UICEby::CUICEbyCombinedDesign>();
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUICSewUSBStickDevice: made");
}

CUICSewUSBStickDevice::~CUICSewUSBStickDevice()
{
    // The callback is cleared only if it is still this device, so one that has since taken over
    // the catalogue stays connected.
    if (m_catalog->getCatalogCB() == this) m_catalog->setCatalogCB(nullptr);
    m_editor = nullptr;
    m_design.reset();
    m_combined.reset();
    m_modeModel->detach(this);
    m_modeModel->release();
    if (m_pending != nullptr) m_pending->release();
}

CUICSewUSBStickDevice::CAction* CUICSewUSBStickDevice::createAction(std::int32_t command, UIF::IUIFActionCB* action)
{
    return new CAction(command, this, action);
}

void CUICSewUSBStickDevice::executeCommand(std::int32_t command, UIF::IUIFActionCB* action)
{
    switch (command) {
    case kLoad: setMode(kLoading); break;
    case kSave: setMode(kSaving); break;
    case kDelete: setMode(kDeleting); break;
    case kSaveNew:
        // The check uses the stitches now in m_design, which kSave has to have built from the
        // editor beforehand.
        if (hasFreeSpace(0.0)) {
            makeUniqueEntryName();
        } else {
            UICUtil::postStorageFull();
        }
        break;
    case kSetPendingAction:
        // Taking the new reference before dropping the old one keeps the action alive when the
        // same one is set again. A null action just clears the pending one.
        if (action != nullptr) action->addRef();
        if (m_pending != nullptr) m_pending->release();
        m_pending = action;
        break;
    default: break;
    }
}

void CUICSewUSBStickDevice::onModelChanged()
{
    if (m_settingModel) return;
    setMode(static_cast<std::int32_t>(m_modeModel->getValue()));
}

void CUICSewUSBStickDevice::setMode(std::int32_t mode)
{
    m_mode = mode;
    // Writing the model calls back into onModelChanged; m_settingModel makes that call return, so
    // the mode isn't entered a second time.
    if (m_modeModel->getValue() != static_cast<float>(mode)) {
        m_settingModel = true;
        m_modeModel->setValue(static_cast<float>(mode));
        m_settingModel = false;
    }
    switch (mode) {
    case kLoading:
    case kDeleting: m_catalog->setPlaceholderFlags(UICUtil::CUIStorageDeviceCatalog::kPlaceholderFirst, false); break;
    case kSaving:
        m_catalog->setValue(-1);
        // The design is built before the new-entry row is shown, because getThumbnail draws that
        // row's picture from m_design.
        buildDesignFromEditor();
        m_catalog->setPlaceholderFlags(UICUtil::CUIStorageDeviceCatalog::kPlaceholderFirst, true);
        selectFirstQuietly();
        break;
    default: break;
    }
}

void CUICSewUSBStickDevice::selectFirstQuietly()
{
    // While the mode is kIdle, a visitEntry raised by setValue does nothing. In save mode it would
    // start saving as soon as the row was selected.
    const std::int32_t mode = m_mode;
    m_mode = kIdle;
    m_catalog->setValue(0);
    m_mode = mode;
}

void CUICSewUSBStickDevice::finishOperation()
{
    if (m_pending == nullptr) return;
    UIF::IUIFActionCB* action = m_pending;
    // The member is cleared before the call, so the action runs once and may set a new pending
    // action itself. The reference taken in executeCommand is given up after the call.
    m_pending = nullptr;
    action->execute(nullptr);
    action->release();
}

// Free space ------------------------------------------------------------------------------

bool CUICSewUSBStickDevice::hasRoomFor(double freeSpace, double entrySize, std::int32_t stitches)
{
    if (freeSpace <= 0.0) return false;
    // Each stitch counts as 2, and the size of an entry to be overwritten counts as available.
    // With 10000 free, an entry of 3000 and 4000 stitches, 3000 + 10000 - 8000 leaves 5000, which
    // must exceed kReserve; being equal isn't enough.
    return entrySize + freeSpace - 2.0 * static_cast<double>(stitches) > kReserve;
}

std::int32_t CUICSewUSBStickDevice::stitchCount() const
{
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
    m_design->getStitches(stitches);
    return stitches.get() == nullptr ? 0 : stitches.get()->getCount();
}

bool CUICSewUSBStickDevice::hasFreeSpace(double entrySize) const
{
    SDDI::ILogicDevice* device = m_catalog->getStorageDevice();
    if (device == nullptr) return false;
    return hasRoomFor(device->getFreeSpace(), entrySize, stitchCount());
}

// Catalogue calls -------------------------------------------------------------------------

void CUICSewUSBStickDevice::visitEntry(const CConstEntryPtr& entry)
{
    switch (m_mode) {
    case kLoading:
        if (!entry.isNull()) openEntryReader(UICUtil::writableEntry(entry));
        break;
    case kSaving:
        if (entry.isNull()) return;
        // The new-entry row replaces nothing, so it adds no space of its own. Space is checked
        // before the overwrite question, so the user isn't asked about a save that can't fit.
        if (!hasFreeSpace(isNewEntryRow(*entry.get()) ? 0.0 : static_cast<double>(entry->getSize()))) {
            UICUtil::postStorageFull();
        } else if (isNewEntryRow(*entry.get())) {
            makeUniqueEntryName();
        } else if (UICUtil::askAboutEntry(kOverwriteBox, *entry.get()) == UICUtil::IUIWinMsgBox::kConfirmed) {
            overwriteEntry(UICUtil::writableEntry(entry), entryProperties());
        }
        break;
    case kDeleting:
        if (entry.isNull() || isNewEntryRow(*entry.get())) return;
        if (UICUtil::askAboutEntry(kDeleteBox, *entry.get()) == UICUtil::IUIWinMsgBox::kConfirmed) deleteEntry(entry->getName());
        // The selection is dropped whether or not the user confirmed. If this calls visitEntry
        // again with no entry, the null check above ends it.
        m_catalog->setValue(-1);
        break;
    default: break;
    }
}

void CUICSewUSBStickDevice::visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder)
{
    if (folder.isNull()) return;
    m_catalog->openFolder(UICUtil::CUIStorageDeviceCatalog::CFolderPtr(const_cast<PCC::CCatalogFolder*>(folder.get())));
}

void CUICSewUSBStickDevice::onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, const CConstEntryPtr& entry)
{
    if (entry.isNull()) return;
    if (isStickProgram(entry->getName())) {
        send(entryBytesReader(reader));
        finishOperation();
        return;
    }
    loadIntoEditor(reader, entry);
}

void CUICSewUSBStickDevice::loadIntoEditor(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, const CConstEntryPtr& entry)
{
    CUIStitchEditor& editor = *m_editor.get();
    // Editor and design are emptied before reading, so a null reader, a failed load or a design
    // without stitches leaves the editor empty.
    editor.clear();
    m_design->clear();
    const MMU::CRcPtr<FSAI::IReader> bytes = entryBytesReader(reader);
    if (bytes.isNull() || m_design->load(*bytes.get(), entry.get(), 0) == nullptr) return;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
    m_design->getStitches(stitches);
    UEPI::IStitchIterator* it = stitches.get();
    if (it == nullptr || it->getCount() <= 0) return;

    editor.clear();
    std::int32_t x = 0;
    std::int32_t y = 0;
    editor.appendPoint(x, y);
    it->reset();
    // buildDesignFromEditor writes up to three stitches for a point, so the loop allows three per
    // permitted point: a maximum of 100 points gives 300 steps. It also bounds the work for an
    // oversized design.
    const std::int32_t limit = 3 * editor.getMaxPoints();
    std::int8_t dx = 0;
    std::int8_t dy = 0;
    std::int32_t kind = 0;
    for (std::int32_t n = 0; n < limit && it->nextStep(dx, dy, kind); ++n) {
        // Steps are relative, in units of 100 editor units, and y runs the other way: dx 5 and dy
        // 3 move the point by 500 and -300.
        x += dx * 100;
        y -= dy * 100;
        editor.appendPoint(x, y);
    }
    // The iterator over the design's stitches is let go before the design is cleared.
    stitches.reset(nullptr);
    m_design->clear();
    if (static_cast<std::int32_t>(editor.getMax()) > editor.getMaxPoints()) {
        editor.clear();
        UICUtil::CUIActionMsg::sendOnBus(new MSBI::CMsgUIMessageBox(kTooLargeText, kTooLargeHelp));
    } else {
        editor.recordUndoStep();
        editor.requestRecentre();
    }
    finishOperation();
}

void CUICSewUSBStickDevice::onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer, const CConstEntryPtr&)
{
    CStickDesignContent content(*m_design);
    // No writer, a failed write and a design that couldn't write itself all give the same message.
    // The order matters, as written() has a result only after write has run. The pending action
    // runs in each case.
    if (writer.isNull() || !writer->write(content) || !content.written()) UICUtil::postStorageFull();
    finishOperation();
}

void CUICSewUSBStickDevice::onFolderChanged(const UICUtil::CUIStorageDeviceCatalog::CFolderPtr&)
{
    // The new folder gets its first row selected again, without that selection starting a save.
    if (m_mode == kSaving) selectFirstQuietly();
}

UICUtil::CUIStorageDeviceCatalog::CParameterPtr CUICSewUSBStickDevice::getThumbnail(
    SDDI::ILogicDevice* device, const UICUtil::CUIStorageDeviceCatalog::CFolderPtr&, const CConstEntryPtr& entry)
{
    if (entry.isNull() || isStickProgram(entry->getName())) return {};
    if (isNewEntryRow(*entry.get())) return m_combined->renderDesignBitmap(0, 0, m_design.get(), false);
    // A slow stick gets no picture rather than holding the display.
    const MMU::CRcPtr<FSAI::IReader> reader =
        entryBytesReader(UICEby::openEntryReaderWithin(device, entry.get(), UICEby::kEntryPictureWait));
    if (reader.isNull()) return {};
    const MMU::CRcPtr<PCC::CCatalogNode> node(const_cast<PCC::CCatalogEntry*>(entry.get()));
    return UICEby::CUICEbyCombinedDesign::createDesignPreview(reader, node, 0, 0, false);
}

void CUICSewUSBStickDevice::onReceiveEntryName(const std::string& name) { createEntry(name, entryProperties()); }

MMU::CRcPtr<SDDI::CEntryProperties> CUICSewUSBStickDevice::entryProperties() const
{
    MMU::CRcPtr<SDDI::CEntryProperties> properties(new SDDI::CEntryProperties);
    const MMU::CRcPtr<PARI::CParameter> picture = m_combined->renderDesignBitmap(0, 0, m_design.get(), true);
    if (!picture.isNull()) properties->add(picture);
    UEPI::IDesign::CParameterPtr own;
    m_design->getParameter(own);
    // The design's own parameter is copied, so the properties hold a separate object from the one
    // the design handed out.
    if (!own.isNull()) properties->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(*own.get())));
    properties->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kReadOnlyProperty, new PARI::CVariant(false))));
    return properties;
}

// Editor to design ------------------------------------------------------------------------

void CUICSewUSBStickDevice::buildDesignFromEditor()
{
    // A design built before is replaced, not added to.
    m_design->clear();
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
    auto* simple = new UEPI::CSimpleStitchIterator;
    stitches.reset(simple);
    const auto stitchOf = [](const CStitchPoint& p) {
        // This reverses the scale and y direction used in loadIntoEditor. Integer division drops
        // the remainder towards zero, so x 250 and y -250 both become 2.
        return std::pair<float, float>(static_cast<float>(p.x / 100), static_cast<float>(-(p.y / 100)));
    };
    const CStitchPoint* before = nullptr;
    for (const CStitchPoint* p = m_editor->getHead(); p != nullptr; p = p->next) {
        const auto [x, y] = stitchOf(*p);
        // A triple point is sewn forward, back and forward again: from 0,0 to 500,0 it adds 5,0,
        // then 0,0, then 5,0. The first point has no predecessor to go back to and is added once.
        if (p->hasFlag(CStitchPoint::kTriple) && before != nullptr) {
            const auto [bx, by] = stitchOf(*before);
            simple->addStitch(x, y, 0);
            simple->addStitch(bx, by, 0);
        }
        simple->addStitch(x, y, 0);
        before = p;
    }
    m_design->addStitches(stitches, -1);
    UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> layers;
    m_design->getStopLayers(layers);
    UEPI::IStopLayer* first = layers.get() == nullptr ? nullptr : layers.get()->getFirst();
    UEPI::IStopLayerThread* thread = first == nullptr ? nullptr : first->getThread();
    // Without a first layer or its thread there is nothing to colour, and the stitches already
    // added stay in the design.
    if (thread == nullptr) return;
    thread->setBlue(150);
    thread->setGreen(30);
    thread->setRed(255);
}

}  // namespace UICSew
