// The sewing control's statechart inside started: the single-pattern and combination modes,
// their entry and exit actions and the actions of their transitions (the rows are in
// CUICSewControlChart.cpp).
#include "ui/UICSew/CUICSewControl.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "messaging/MSBI/SewMessages.h"
#include "persistence/FSAI/CMemoryReader.h"
#include "ui/UICSew/CSewEntryContent.h"
#include "ui/UICSew/CUICSewControlModels.h"
#include "ui/UICSew/CUICSewModelHistory.h"
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"
#include "ui/UICSew/CUICSewStitchSnapshotPattern.h"
#include "ui/UICSew/TraceChannel.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogModels.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICSew {

namespace {

// The node goes through the catalog's own type check to become an entry, and the const is cast
// away because CEntryPtr holds a mutable entry.
UICUtil::CUIStorageDeviceCatalog::CEntryPtr asEntry(const CConstNodePtr& node)
{
    UICUtil::CUIStorageDeviceCatalog::CCheckCatalogNodeType type;
    const MMU::CRcPtrConst<PCC::CCatalogEntry> entry = type.check(node.get());
    return UICUtil::CUIStorageDeviceCatalog::CEntryPtr(const_cast<PCC::CCatalogEntry*>(entry.get()));
}

// A null parameter and one with an empty Temp layer both count as having no value, so callers can
// pass the result of getProperty without checking it first.
bool hasValue(const PARI::CParameter* parameter)
{
    return parameter != nullptr && !parameter->isLayerEmpty(PARI::CParameter::Temp, true);
}

// An empty string stands both for a null node and for a node without a parent, so the folder
// comparisons in familySelect need no null checks.
std::string parentName(const PCC::CCatalogNode* node)
{
    if (node == nullptr) return {};
    const MMU::CRcPtr<PCC::CCatalogFolder> parent = node->getParent();
    return parent.isNull() ? std::string() : parent->getName();
}

MMU::CRcPtr<PARI::CParameter> mutableOf(const MMU::CRcPtrConst<PARI::CParameter>& parameter)
{
    return MMU::CRcPtr<PARI::CParameter>(const_cast<PARI::CParameter*>(parameter.get()));
}

MMU::CRcPtrConst<PARI::CParameter> familyOf(const CConstNodePtr& entry)
{
    if (entry.isNull()) return {};
    return MMU::CRcPtrConst<PARI::CParameter>(entry->getProperty(CUICSewControl::kPatternFamilyPar).get());
}

MSBI::CReaderPtr memoryReader(const std::string& bytes)
{
    return MSBI::CReaderPtr(new FSAI::CMemoryReader(bytes));
}

}  // namespace

// The chart inside started

bool CUICSewControl::isInInner(EInnerState state) const
{
    // kNoInnerState is sorted out first, so isIn is only asked about real states of the chart.
    return state != kNoInnerState && isIn(state);
}

CUICSewControl::EInnerState CUICSewControl::getInnerState() const
{
    // The active states inside started lie on one path, each numbered after its parent.
    EInnerState leaf = kNoInnerState;
    // The loop does not stop at the first hit: the last active state found is the deepest one.
    // With kSingleMode and a state inside it active, the inner state is returned, and with none
    // active the result stays kNoInnerState. A new state must therefore be numbered after its
    // parent.
    for (int state = kSingleMode; state < kInnerStateCount; ++state) {
        if (isIn(state)) leaf = static_cast<EInnerState>(state);
    }
    return leaf;
}

bool CUICSewControl::inCombinationMode() const
{
    return isCombinationMode();
}

// The catalog of the open save or delete dialog: the Personal folder in single mode, the
// combinations in combination mode.
CUICSewControl::Catalog* CUICSewControl::dialogCatalog() const
{
    return isInInner(kSingleMode) ? m_catalogPersonal : m_catalogMyCombination;
}

// Entry and exit actions

void CUICSewControl::enterSingleMode()
{
    // The parameter is built without a value here, while enterCombiMode gives the same parameter
    // the value true.
    setPatternFilter(CParameterPtr(new PARI::CParameter(kAllowedInCombinationPar)));
    if (!m_selectedPattern.isNull()) {
        const CParameterPtr id = m_selectedPattern->getProperty(kPersistentObjectIdPar);
        // The pattern's persistent id is tried first. Only when no category is found for it does
        // the remembered family serve as the second key.
        if (!selectCategoryOfPattern(id, false) && !m_lastPatternFamily.isNull()) {
            selectCategoryOfPattern(mutableOf(m_lastPatternFamily), false);
        }
    }
}

void CUICSewControl::openSaveDialog()
{
    Catalog* catalog = dialogCatalog();
    moveCallback(catalog);
    deselect(catalog);
    // The progress is 0 when the dialog opens, 1 once saveToSelected asks for a name or
    // overwrites, and 2 when writeSavedEntry has passed the writer on.
    m_modelSaveProgress->setValue(0);
    if (isInInner(kCombiMode)) m_modelCombiSaveOption->setValue(0);
}

void CUICSewControl::enterSavePattern()
{
    moveCallback(m_catalogPersonal);
    if (m_selectedPattern.isNull()) {
        enqueue(new evUICSewError);
    } else if (m_catalogPersonal->getMax() >= kMaxPersonalRows - 1) {
        postBox(kFolderFullText, kStorageFullKey);
        enqueue(new evUICSewError);
    } else {
        makeUniqueEntryName();
    }
}

void CUICSewControl::openDeleteDialog()
{
    moveCallback(dialogCatalog());
    deselect(dialogCatalog());
}

void CUICSewControl::enterCombiMode()
{
    setPatternFilter(CParameterPtr(new PARI::CParameter(kAllowedInCombinationPar, new PARI::CVariant(true))));
    deselect(m_catalogStitches);
}

void CUICSewControl::scheduleWait()
{
    // The handle is kept so that stopWaiting can tell this timeout from other events, or cancel
    // it.
    m_waitTimeout = scheduleTimeout(kCombinationWaitMs, nullptr);
}

void CUICSewControl::stopWaiting()
{
    // The wait's own timeout is being taken: nothing is left to cancel.
    if (m_waitTimeout != nullptr && getCurrentEvent() == m_waitTimeout) {
        m_waitTimeout = nullptr;
        return;
    }
    // Reached when something other than the timeout ends the wait; a timeout still pending would
    // otherwise fire after the wait is over.
    cancelTimeout(m_waitTimeout);
}

void CUICSewControl::openFileDialog()
{
    moveCallback(m_catalogMyCombination);
    m_modelFileAction->setValue(m_combiModified ? 1.0f : 0.0f);
}

void CUICSewControl::giveBackCallback()
{
    moveCallback(m_catalogStitches);
}

void CUICSewControl::hideEmptyRow()
{
    m_catalogMyCombination->setPlaceholderFlags(Catalog::kPlaceholderFirst, false);
}

void CUICSewControl::forgetQueuedSelection()
{
    m_queuedSelection = nullptr;
}

// Steps

void CUICSewControl::moveCallback(Catalog* to)
{
    // This object serves one catalog at a time, the one getCatalog returns. The old catalog lets
    // go before the new one is attached, and a null target leaves the callback where it is.
    Catalog* from = ICatalogCB::getCatalog();
    if (from == to || to == nullptr) return;
    if (from != nullptr) from->setCatalogCB(nullptr);
    to->setCatalogCB(this);
}

void CUICSewControl::deselect(Catalog* catalog)
{
    // A value of -1 means that no row is selected. A catalog that already has a negative value is
    // left alone, so it gets no needless setValue.
    if (catalog != nullptr && catalog->getValue() >= 0) catalog->setValue(-1);
}

bool CUICSewControl::storageFull(Catalog* catalog)
{
    // A catalog without a free-space model counts as not full, so a save is refused only when the
    // space is known to be used up.
    return catalog != nullptr && catalog->getFreeSpaceModel() != nullptr && catalog->getFreeSpaceModel()->getValue() <= 0;
}

CUICSewControl::CNodePtr CUICSewControl::selectedNodeOf(Catalog* catalog)
{
    // The selection is a row index held as a value: 2 gives the node at row 2, and a negative
    // value gives a null node, which callers read as nothing chosen.
    if (catalog == nullptr || catalog->getValue() < 0) return {};
    return catalog->getNodeAt(PARI::CVariant::truncateToLong(catalog->getValue()));
}

// The catalogue has reported the refusal; its list takes the entry out before the device
// answers, so it is shown again from the device's folder.
void CUICSewControl::showAgainAfterFailedDelete(Catalog* catalog)
{
    if (catalog != nullptr) catalog->refresh();
}

bool CUICSewControl::confirm(const PCC::CCatalogNode* entry, std::int32_t boxType)
{
    // A missing entry counts as a refusal, so callers that act only on true do nothing for it.
    if (entry == nullptr) return false;
    // Every delete and overwrite is asked, with the entry's picture when it has one.
    CParameterPtr thumbnail = entry->getProperty(kThumbnailPar);
    // A thumbnail without a value is dropped, so the box gets either a filled picture or null.
    if (!hasValue(thumbnail.get())) thumbnail = nullptr;
    return UICUtil::IUIWinMsgBox::execute(boxType, entry->getName().c_str(), thumbnail.get(), nullptr) == UICUtil::IUIWinMsgBox::kConfirmed;
}

void CUICSewControl::load(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    std::string bytes;
    // A failed read is only traced; both messages below are still sent, with whatever the string
    // holds then.
    if (!readEntryBytes(reader, bytes)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "CUICSewControl: the entry could not be read");
    }
    // Each receiver reads from its own start.
    post(new MSBI::CMsgSewLoadNewCombination(memoryReader(bytes)));
    m_loadSender.send(memoryReader(bytes));
}

void CUICSewControl::onSingleLoad(const evUICSewLoadCombination& event)
{
    // A load without an entry keeps the family remembered so far, although the selected pattern
    // itself becomes null on the next line.
    if (!event.entry.isNull()) m_lastPatternFamily = familyOf(event.entry);
    m_selectedPattern = event.entry;
    m_modelSelectedStitch->reset(m_selectedPattern);
    // The flag says that the selected pattern has yet to be added to the history; addToHistory
    // clears it.
    m_historyPending = true;
    if (!m_modelHistory.isNull()) m_modelHistory->locatePattern(m_selectedPattern);
    load(event.reader);
    // The settings are restored after the load has been posted; in the other order the load would
    // come on top of them.
    if (!m_modelHistory.isNull()) m_modelHistory->restoreSelectedSettings(m_selectedPattern);
    // The loop runs over a copy, so an observer may add or remove itself in its callback without
    // invalidating the iteration. One removed meanwhile is still called and has to stay alive
    // until the loop ends.
    const std::vector<ISewControlCB*> observers = m_sewControlCallbacks;
    for (ISewControlCB* observer : observers) observer->onPatternLoaded(m_selectedPattern);
}

// Finds the member of the entry's family that matches the family index used last. False means that
// the caller has to open the entry itself: the entry has no family, no index is remembered, or no
// member was found. In the first two cases rememberedFolder stays unchanged, in the last it is
// already updated.
bool CUICSewControl::familySelect(const CConstNodePtr& entry, std::string& rememberedFolder, CConstNodePtr& member)
{
    const MMU::CRcPtrConst<PARI::CParameter> family = familyOf(entry);
    if (!hasValue(family.get()) || !hasValue(m_lastPatternFamilyIndex.get())) return false;
    const std::string folder = parentName(entry.get());
    CParameterPtr key = mutableOf(m_lastPatternFamilyIndex);
    // The remembered index holds only within one folder. After a choice in folder A, another in A
    // keeps the index, while one in B starts again at index 0. An empty remembered name, as before
    // the first choice, also keeps the index.
    if (!rememberedFolder.empty() && rememberedFolder != folder) {
        key = CParameterPtr(new PARI::CParameter(kPatternFamilyIndexPar, new PARI::CVariant(std::int32_t(0))));
    }
    rememberedFolder = folder;
    // The filter has to be set before the selection, which searches the families catalog for the
    // index within this family.
    m_catalogPatternFamilies->setFilterProperty(mutableOf(family));
    const MMU::CRcPtrConst<PCC::CCatalogEntry> found = m_catalogPatternFamilies->selectEntryInFolder(key, false);
    member = CConstNodePtr(found.get());
    return !member.isNull();
}

// Prefers the picture of the current pattern and falls back to that of the whole snapshot. The
// result is null while the thumbnail size is not set or there is no snapshot.
CUICSewControl::CParameterPtr CUICSewControl::patternThumbnail()
{
    if (stitchThumbnailWidth <= 0 || stitchThumbnailHeight <= 0 || m_combinationSnapshot == nullptr) return {};
    if (CUICSewStitchSnapshotPattern* pattern = m_combinationSnapshot->patternSnapshotAt(m_combinationSnapshot->getCurrentIndex())) {
        return pattern->createThumbnail(stitchThumbnailWidth, stitchThumbnailHeight);
    }
    return m_combinationSnapshot->createThumbnail(stitchThumbnailWidth, stitchThumbnailHeight);
}

CUICSewControl::CParameterPtr CUICSewControl::combinationThumbnail()
{
    if (m_combinationSnapshot != nullptr && m_combinationSnapshot->getPatternCount() > 0) {
        return m_combinationSnapshot->createCombinationThumbnail(combinationThumbnailWidth, combinationThumbnailHeight, true, false);
    }
    // Without patterns the result is a thumbnail parameter without a value, not a null pointer, so
    // combinationProperties still has a thumbnail to add.
    return CParameterPtr(new PARI::CParameter(kThumbnailPar));
}

CUICSewControl::CPropertiesPtr CUICSewControl::patternProperties(bool allowedInCombination)
{
    // The new entry starts from the selected pattern's own properties, and the thumbnail and the
    // combination flag are added to them.
    CPropertiesPtr properties(m_selectedPattern.isNull() ? new SDDI::CEntryProperties
                                                         : new SDDI::CEntryProperties(m_selectedPattern->getProperties()));
    properties->add(patternThumbnail());
    if (allowedInCombination) {
        // What counts is whether the length control parameter has a value at all, not which one:
        // with any value present the pattern is stored as not allowed in combinations.
        const bool lengthControl = hasValue(PARI::CMsgPARParameterChanged::getLastParameter(kLengthControlModePar).get());
        properties->add(CParameterPtr(new PARI::CParameter(kAllowedInCombinationPar, new PARI::CVariant(!lengthControl))));
    }
    return properties;
}

CUICSewControl::CPropertiesPtr CUICSewControl::combinationProperties()
{
    CPropertiesPtr properties(new SDDI::CEntryProperties);
    properties->add(combinationThumbnail());
    return properties;
}

// Gives the index after which a pattern is inserted, with -1 for the front. Current index 2 gives
// 2; index 0 with the position before the first gives -1; index -1 with that position would give
// -2 and is held at -1. The snapshot must exist.
std::int32_t CUICSewControl::insertIndex() const
{
    std::int32_t index = m_combinationSnapshot->getCurrentIndex();
    if (m_combinationSnapshot->isPositionBeforeFirst()) --index;
    return std::max(index, -1);
}

void CUICSewControl::postInsert(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    std::string bytes;
    readEntryBytes(reader, bytes);
    post(new MSBI::CMsgSewLoadAndInsertCombination(memoryReader(bytes), insertIndex()));
}

void CUICSewControl::createSavedEntry(const std::string& name, const CPropertiesPtr& properties)
{
    // The name is remembered for postSave, which compares it with the entry it gets to tell a new
    // entry from an overwritten one.
    m_createdName = name;
    createEntry(name, properties);
}

void CUICSewControl::postSave(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer, Catalog* catalog, const CConstNodePtr& entry)
{
    // One write is watched at a time, so an earlier watch is abandoned and its timeout cancelled
    // before the members are used for this save.
    endWriteWatch();
    // An entry made for this save goes again when its write fails or takes too long; an
    // overwritten one keeps its content then.
    const bool created = !entry.isNull() && entry->getName() == m_createdName;
    // Cleared so that a later overwrite of an entry with this name is not taken for a newly made
    // one, which would be removed on failure.
    m_createdName.clear();
    m_writeCatalog = created ? catalog : nullptr;
    m_writeName = entry.isNull() ? std::string() : entry->getName();
    // The watch reports through an event, so the result is handled as a step of the chart in
    // writeEndTaken and not inside the writer's call.
    m_writeWatch = std::make_shared<CSewWriteWatch>([this](bool written) { enqueue(new evUICSewWriteEnded(written)); });
    m_writeTimeout = scheduleTimeout(kWriteLimitMs, nullptr);
    post(new MSBI::CMsgSewSaveCombination(MSBI::CWriterPtr(new CSewEntryWriter(writer, m_writeWatch))));
}

// Gives up watching without judging the write: unlike writeEnded, it removes no entry, even one
// that was made for the save.
void CUICSewControl::endWriteWatch()
{
    if (m_writeWatch) m_writeWatch->abandon();
    m_writeWatch.reset();
    cancelTimeout(m_writeTimeout);
    m_writeCatalog = nullptr;
}

void CUICSewControl::writeEnded(bool written, const char* why)
{
    // The catalog and the name are copied first because the members are reset before the outcome
    // is handled. The catalog is null for an overwritten entry, which is why that one is never
    // deleted below.
    Catalog* catalog = m_writeCatalog;
    const std::string name = m_writeName;
    m_writeWatch.reset();
    cancelTimeout(m_writeTimeout);
    m_writeCatalog = nullptr;
    if (written) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Out, "CUICSewControl: the save of ", name, " ", why,
              catalog != nullptr ? "; the entry is removed" : "");
    if (catalog != nullptr) catalog->deleteCatalogEntry(name);
}

void CUICSewControl::writeTimedOut()
{
    // This timeout is the event being taken, so its handle is dropped before writeEnded would try
    // to cancel it. The write counts as failed here only if abandon returns true; otherwise the
    // outcome is left to writeEndTaken.
    m_writeTimeout = nullptr;
    if (m_writeWatch && m_writeWatch->abandon()) writeEnded(false, "took longer than 10 s");
}

void CUICSewControl::writeEndTaken()
{
    writeEnded(OXF::takenEvent<evUICSewWriteEnded>(*this).written, "failed");
}

void CUICSewControl::replayQueuedSelection()
{
    if (m_queuedSelection.isNull()) return;
    // The choice comes back as a new event, so it is handled by whatever state is active then, and
    // the clearing below makes sure it is replayed only once.
    enqueue(new evUICSewSelectCatalogEntry(m_queuedSelection));
    m_queuedSelection = nullptr;
}

// A save in a catalog: a new entry under a unique name when nothing (or the placeholder) is
// selected, else, once confirmed, over the selected entry with the properties given for it.
CUICSewControl::CNodePtr CUICSewControl::saveToSelected(Catalog* catalog,
                                                        const std::function<CPropertiesPtr(const CNodePtr&)>& overwriting)
{
    const CNodePtr node = selectedNodeOf(catalog);
    // Flag 1 marks the placeholder row. The save is not finished here: createPatternEntry or
    // createCombinationEntry goes on when the unique name arrives as an event. A chosen folder
    // matches neither branch and stays selected.
    if (node.isNull() || node->hasFlags(1)) {
        m_modelSaveProgress->setValue(1);
        makeUniqueEntryName();
    } else if (!node->isFolder()) {
        if (confirm(node.get(), kOverwriteBox)) {
            m_modelSaveProgress->setValue(1);
            // The properties are built only after the user has agreed, so a refusal costs no
            // thumbnail.
            overwriteEntry(asEntry(CConstNodePtr(node.get())), overwriting(node));
        }
        deselect(catalog);
    }
    return node;
}

// The actions of the transitions

void CUICSewControl::activateFirstCategory()
{
    if (!m_categoryActivated) activateStitchCategory(1, false);
}

void CUICSewControl::chooseSingleEntry()
{
    const CConstNodePtr& entry = OXF::takenEvent<evUICSewSelectCatalogEntry>(*this).entry;
    // In category 6 neither the folder nor the family is looked at, and the entry is opened
    // directly.
    if (m_stitchCategory != 6) {
        patternFolderSelected(parentName(entry.get()));
        CConstNodePtr member;
        if (familySelect(entry, m_singleFamilyFolder, member)) {
            m_selectedPattern = entry;
            m_historyPending = true;
            if (!m_modelHistory.isNull()) m_modelHistory->locatePattern(m_selectedPattern);
            m_modelSelectedStitch->reset(m_selectedPattern);
            // The member is opened by readFamilyMember in a later step, while m_selectedPattern
            // stays the entry that was chosen.
            enqueue(new evUICSewSelectFamilyEntry(member));
            return;
        }
    }
    openEntryReader(asEntry(entry));
}

void CUICSewControl::loadSingle()
{
    onSingleLoad(OXF::takenEvent<evUICSewLoadCombination>(*this));
}

// The body is visible only in this file, so each event the chart uses it with needs an explicit
// instantiation at the end of the file.
template <class Event>
void CUICSewControl::readFamilyMember()
{
    moveCallback(m_catalogPatternFamilies);
    openEntryReader(asEntry(OXF::takenEvent<Event>(*this).entry));
}

void CUICSewControl::addToHistory()
{
    if (!m_modelHistory.isNull()) m_modelHistory->addPattern(m_selectedPattern);
    m_historyPending = false;
}

void CUICSewControl::removePersonalStitch()
{
    CNodePtr node = selectedNodeOf(m_catalogPersonal);
    // The row selected in the Personal folder goes first; without one the pattern now loaded is
    // the target.
    const PCC::CCatalogNode* target = !node.isNull() ? node.get() : m_selectedPattern.get();
    if (target == nullptr || !confirm(target, kConfirmBox)) return;
    // The name is copied because target is a bare pointer and the entry is about to go.
    // deleteEntry is given no catalog, so the callback moves to the Personal folder for the call
    // and back to the stitches afterwards.
    const std::string name = target->getName();
    moveCallback(m_catalogPersonal);
    deleteEntry(name);
    moveCallback(m_catalogStitches);
}

// Unlike onSingleLoad, this leaves the selected pattern and the history alone, since
// chooseSingleEntry has already set both for the chosen entry.
void CUICSewControl::loadFamilyMember()
{
    const auto& loaded = OXF::takenEvent<evUICSewLoadCombination>(*this);
    if (!loaded.entry.isNull()) m_lastPatternFamily = familyOf(loaded.entry);
    load(loaded.reader);
}

void CUICSewControl::enqueueSave()
{
    enqueue(new evUICSewSave);
}

void CUICSewControl::enqueueEscape()
{
    enqueue(new evUICSewEscape);
}

// The save dialogs of both modes: touching an entry saves onto it once confirmed, nothing (or
// the "Empty" row) under a new name; a full device shows its box instead.
void CUICSewControl::saveOnSelection()
{
    Catalog* catalog = dialogCatalog();
    if (storageFull(catalog)) {
        postStorageFullBox();
        return;
    }
    const bool combination = isInInner(kCombiMode);
    // An overwritten combination gets fresh properties, while an overwritten pattern entry keeps
    // its own and only has its thumbnail renewed.
    const CNodePtr node = saveToSelected(catalog, [&](const CNodePtr& overwritten) {
        if (combination) return combinationProperties();
        CPropertiesPtr properties(new SDDI::CEntryProperties(overwritten->getProperties()));
        properties->add(patternThumbnail());
        return properties;
    });
    if (combination && !node.isNull()) hideEmptyRow();
}

void CUICSewControl::createPatternEntry()
{
    // The name arrives in a later event than the request for it, so the selection is checked again
    // here.
    if (m_selectedPattern.isNull()) {
        enqueue(new evUICSewError);
        return;
    }
    createSavedEntry(OXF::takenEvent<evUICSewUniqueEntryName>(*this).name, patternProperties(true));
}

void CUICSewControl::createCombinationEntry()
{
    createSavedEntry(OXF::takenEvent<evUICSewUniqueEntryName>(*this).name, combinationProperties());
}

// The writer of a save dialog's entry: the content goes into it and the dialog stays open.
void CUICSewControl::writeSavedEntry()
{
    const auto& written = OXF::takenEvent<evUICSewSaveCombination>(*this);
    Catalog* catalog = dialogCatalog();
    if (isInInner(kCombiMode)) setCombiModified(false);
    postSave(written.writer, catalog, written.entry);
    deselect(catalog);
    m_modelSaveProgress->setValue(2);
}

void CUICSewControl::writePersonalEntry()
{
    const auto& written = OXF::takenEvent<evUICSewSaveCombination>(*this);
    postSave(written.writer, m_catalogPersonal, written.entry);
}

void CUICSewControl::writeCombination()
{
    const auto& written = OXF::takenEvent<evUICSewSaveCombination>(*this);
    setCombiModified(false);
    postSave(written.writer, m_catalogMyCombination, written.entry);
}

// The delete dialogs of both modes: a chosen entry is deleted once confirmed.
void CUICSewControl::deleteSelected()
{
    Catalog* catalog = dialogCatalog();
    const CNodePtr node = selectedNodeOf(catalog);
    // Folders and the placeholder are never deleted, and they also stay selected, because the
    // return comes before deselect.
    if (node.isNull() || node->isFolder() || node->hasFlags(1)) return;
    if (confirm(node.get(), kConfirmBox)) deleteEntry(node->getName());
    deselect(catalog);
}

void CUICSewControl::showDialogAgain()
{
    showAgainAfterFailedDelete(dialogCatalog());
}

void CUICSewControl::chooseCombiEntry()
{
    const CConstNodePtr& entry = OXF::takenEvent<evUICSewSelectCatalogEntry>(*this).entry;
    patternFolderSelected(parentName(entry.get()));
    CConstNodePtr member;
    if (familySelect(entry, m_combiFamilyFolder, member)) {
        enqueue(new evUICSewInsertFamilyEntry(member));
        return;
    }
    // familySelect returns before storing the folder while no family index is remembered. Storing
    // it here lets the next choice notice a change of folder and start at index 0.
    if (hasValue(familyOf(entry).get())) m_combiFamilyFolder = parentName(entry.get());
    openEntryReader(asEntry(entry));
}

void CUICSewControl::insertLoaded()
{
    // When there is no room the loaded entry is dropped before anything changes: the modified flag
    // and the remembered family stay as they were.
    if (!canAddPatternToCombination()) return;
    const auto& loaded = OXF::takenEvent<evUICSewLoadCombination>(*this);
    if (!loaded.entry.isNull()) m_lastPatternFamily = familyOf(loaded.entry);
    setCombiModified(true);
    postInsert(loaded.reader);
    if (!m_modelHistory.isNull()) m_modelHistory->restoreSelectedSettings(loaded.entry);
}

void CUICSewControl::readUtility()
{
    const CParameterPtr key = OXF::takenEvent<evUICSewSelectUtilityEntry>(*this).key;
    moveCallback(m_catalogUtility);
    const MMU::CRcPtrConst<PCC::CCatalogEntry> found = m_catalogUtility->selectEntryInFolder(key, false);
    // The callback stays on the utility catalog whether or not the key was found; giveBackCallback
    // moves it to the stitches again.
    if (found.isNull()) {
        enqueue(new evUICSewError);
    } else {
        openEntryReader(asEntry(CConstNodePtr(found.get())));
    }
}

void CUICSewControl::removeCurrentPattern()
{
    const std::int32_t current = m_combinationSnapshot->getCurrentIndex();
    // This check is essential: removePatternAt(-1) removes all patterns, as removeAllPatternsAsked
    // uses it.
    if (current < 0) return;
    // Worked out from the count before the removal: of 3 patterns 2 remain, so the combination is
    // modified; of 1 none remains and there is nothing to save.
    setCombiModified(m_combinationSnapshot->getPatternCount() - 1 != 0);
    m_combinationSnapshot->removePatternAt(current);
}

void CUICSewControl::removeAllPatternsAsked()
{
    CParameterPtr thumbnail;
    if (m_combinationSnapshot->getPatternCount() > 0) {
        thumbnail = m_combinationSnapshot->createCombinationThumbnail(combinationThumbnailWidth, combinationThumbnailHeight, true, true);
    }
    // confirm cannot be used here, as it needs a catalog entry; the box gets an empty name and, if
    // there are patterns, their picture.
    if (UICUtil::IUIWinMsgBox::execute(kConfirmBox, "", thumbnail.get(), nullptr) != UICUtil::IUIWinMsgBox::kConfirmed) return;
    setCombiModified(false);
    m_combinationSnapshot->removePatternAt(-1);
}

// A choice made while the machine changes the combination waits for the change.
void CUICSewControl::queueSelection()
{
    // The first choice wins; further ones are ignored until it is replayed or forgotten.
    if (m_queuedSelection.isNull()) m_queuedSelection = OXF::takenEvent<evUICSewSelectCatalogEntry>(*this).entry;
}

// The remembered family is left alone, unlike in insertLoaded and insertMember.
void CUICSewControl::insertUtility()
{
    if (!canAddPatternToCombination()) return;
    setCombiModified(true);
    postInsert(OXF::takenEvent<evUICSewLoadCombination>(*this).reader);
}

void CUICSewControl::replaceByMember()
{
    const auto& loaded = OXF::takenEvent<evUICSewLoadCombination>(*this);
    setCombiModified(true);
    m_lastPatternFamily = familyOf(loaded.entry);
    std::string bytes;
    readEntryBytes(loaded.reader, bytes);
    // The member takes the place of the current pattern, so the index is used as it is, without
    // insertIndex, and no room for a further pattern is needed.
    post(new MSBI::CMsgSewLoadCombinationAndReplacePattern(memoryReader(bytes), m_combinationSnapshot->getCurrentIndex()));
}

void CUICSewControl::insertMember()
{
    if (!canAddPatternToCombination()) return;
    const auto& loaded = OXF::takenEvent<evUICSewLoadCombination>(*this);
    setCombiModified(true);
    m_lastPatternFamily = familyOf(loaded.entry);
    postInsert(loaded.reader);
}

void CUICSewControl::deleteChosenCombination()
{
    const CConstNodePtr& entry = OXF::takenEvent<evUICSewSelectCatalogEntry>(*this).entry;
    if (!entry.isNull() && confirm(entry.get(), kConfirmBox)) deleteEntry(entry->getName());
    deselect(m_catalogMyCombination);
}

void CUICSewControl::openChosenEntry()
{
    openEntryReader(asEntry(OXF::takenEvent<evUICSewSelectCatalogEntry>(*this).entry));
}

void CUICSewControl::loadStoredCombination()
{
    // What is loaded is what is stored, so the combination starts as unmodified.
    setCombiModified(false);
    load(OXF::takenEvent<evUICSewLoadCombination>(*this).reader);
    enqueue(new evUICSewEscape);
}

void CUICSewControl::askNameForCombination()
{
    if (storageFull(m_catalogMyCombination)) {
        postStorageFullBox();
    } else {
        makeUniqueEntryName();
    }
}

void CUICSewControl::overwriteChosenCombination()
{
    const CConstNodePtr& entry = OXF::takenEvent<evUICSewSelectCatalogEntry>(*this).entry;
    bool overwritten = false;
    if (!entry.isNull()) {
        const CParameterPtr readOnly = entry->getProperty(kIsReadOnlyPar);
        // A property that is missing or empty gives null here and counts as writable, as does a
        // value that is not scalar.
        const PARI::CVariant* value = hasValue(readOnly.get()) ? readOnly->getValue(PARI::CParameter::Temp, true) : nullptr;
        // The space is checked whatever the entry says; only a true read-only refuses.
        if (storageFull(m_catalogMyCombination)) {
            postStorageFullBox();
        } else if (value != nullptr && value->isScalar() && value->getBool()) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kReadOnlyTrace);
            UICUtil::IUIWinMsgBox::execute(0, kReadOnlyBox, nullptr, nullptr);
        } else if (confirm(entry.get(), kConfirmBox)) {
            overwriteEntry(asEntry(entry), combinationProperties());
            overwritten = true;
        }
    }
    // Each way out without an overwrite queues the escape: no entry, a full device, a read-only
    // entry or a refusal.
    if (!overwritten) enqueue(new evUICSewEscape);
}

void CUICSewControl::overwriteSelectedOrAskName()
{
    if (storageFull(m_catalogMyCombination)) {
        postStorageFullBox();
        return;
    }
    const CNodePtr node = selectedNodeOf(m_catalogMyCombination);
    // A refused overwrite is not the end of the save: like a folder, the placeholder or no
    // selection, it leads to a new entry under a unique name.
    if (!node.isNull() && !node->isFolder() && !node->hasFlags(1) && confirm(node.get(), kConfirmBox)) {
        overwriteEntry(asEntry(CConstNodePtr(node.get())), combinationProperties());
    } else {
        makeUniqueEntryName();
    }
}

void CUICSewControl::emptyChosenCombination()
{
    const CConstNodePtr& entry = OXF::takenEvent<evUICSewSelectCatalogEntry>(*this).entry;
    if (!entry.isNull() && confirm(entry.get(), kConfirmBox)) {
        // The entry itself stays in the catalog; it is changed with properties that hold nothing
        // but a thumbnail without a value.
        CPropertiesPtr properties(new SDDI::CEntryProperties);
        properties->add(CParameterPtr(new PARI::CParameter(kThumbnailPar)));
        changeEntry(asEntry(entry), properties, true);
    }
    deselect(m_catalogMyCombination);
}

// The member templates that the chart's rows name.
template void CUICSewControl::readFamilyMember<evUICSewSelectFamilyEntry>();
template void CUICSewControl::readFamilyMember<evUICSewInsertFamilyEntry>();

}  // namespace UICSew
