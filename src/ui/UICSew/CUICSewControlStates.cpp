// The sewing control's statechart inside started: the single-pattern and combination modes.
#include "ui/UICSew/CUICSewControl.h"

#include <algorithm>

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

template <class Event>
const Event* as(const OXF::IOxfEvent* event)
{
    return event->isTypeOf(Event::eventId) ? static_cast<const Event*>(event) : nullptr;
}

template <class Event>
bool is(const OXF::IOxfEvent* event)
{
    return event->isTypeOf(Event::eventId);
}

UICUtil::CUIStorageDeviceCatalog::CEntryPtr asEntry(const CConstNodePtr& node)
{
    UICUtil::CUIStorageDeviceCatalog::CCheckCatalogNodeType type;
    const MMU::CRcPtrConst<PCC::CCatalogEntry> entry = type.check(node.get());
    return UICUtil::CUIStorageDeviceCatalog::CEntryPtr(const_cast<PCC::CCatalogEntry*>(entry.get()));
}

bool hasValue(const PARI::CParameter* parameter)
{
    return parameter != nullptr && !parameter->isLayerEmpty(PARI::CParameter::Temp, true);
}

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

// The tree

CUICSewControl::EInnerState CUICSewControl::parentOf(EInnerState state)
{
    switch (state) {
    case kSelectPattern:
    case kSelectFamilyPattern:
    case kSaveSingle:
    case kSavePattern:
    case kDeleteSingle: return kSingleMode;
    case kWaitCombinationChanged:
    case kSelectUtilityPattern:
    case kSelectOrRemovePattern:
    case kCombiSelectFamilyPattern:
    case kSaveCombi:
    case kInsertFamilyPattern:
    case kDeleteCombi:
    case kLoadOrOverwriteDelete: return kCombiMode;
    case kOverwriteCombination:
    case kEmptyCombination:
    case kLoadNewCombination: return kLoadOrOverwriteDelete;
    case kLoadSave:
    case kDeleteCombination: return kLoadNewCombination;
    default: return kNoInnerState;
    }
}

bool CUICSewControl::isInInner(EInnerState state) const
{
    for (EInnerState s = m_innerState; s != kNoInnerState; s = parentOf(s)) {
        if (s == state) return true;
    }
    return false;
}

void CUICSewControl::enterInnerDefault(EInnerState from)
{
    EInnerState next = kNoInnerState;
    switch (from) {
    case kNoInnerState: next = isCombinationMode() ? kCombiMode : kSingleMode; break;
    case kSingleMode: next = kSelectPattern; break;
    case kCombiMode: next = kSelectOrRemovePattern; break;
    case kLoadOrOverwriteDelete: next = kLoadNewCombination; break;
    case kLoadNewCombination: next = kLoadSave; break;
    default: return;
    }
    enterInner(next);
    enterInnerDefault(next);
}

void CUICSewControl::exitAllInner()
{
    while (m_innerState != kNoInnerState) {
        const EInnerState leaving = m_innerState;
        m_innerState = parentOf(leaving);
        exitInner(leaving);
    }
    m_queuedSelection = nullptr;
}

template <class Action>
int CUICSewControl::transit(EInnerState source, EInnerState target, Action action)
{
    // The nearest ancestor of the source that holds the target stays.
    EInnerState common = parentOf(source);
    auto holds = [&](EInnerState ancestor) {
        for (EInnerState s = target; s != kNoInnerState; s = parentOf(s)) {
            if (s == ancestor) return true;
        }
        return ancestor == kNoInnerState;
    };
    while (!holds(common)) common = parentOf(common);
    while (m_innerState != common) {
        const EInnerState leaving = m_innerState;
        m_innerState = parentOf(leaving);
        exitInner(leaving);
    }
    action();
    std::vector<EInnerState> path;
    for (EInnerState s = target; s != common; s = parentOf(s)) path.push_back(s);
    for (auto it = path.rbegin(); it != path.rend(); ++it) enterInner(*it);
    enterInnerDefault(target);
    return eventConsumed;
}

int CUICSewControl::transit(EInnerState source, EInnerState target)
{
    return transit(source, target, [] {});
}

void CUICSewControl::enterInner(EInnerState state)
{
    m_innerState = state;
    switch (state) {
    case kSingleMode: {
        setPatternFilter(CParameterPtr(new PARI::CParameter(kAllowedInCombinationPar)));
        if (!m_selectedPattern.isNull()) {
            const CParameterPtr id = m_selectedPattern->getProperty(kPersistentObjectIdPar);
            if (!selectCategoryOfPattern(id, false) && !m_lastPatternFamily.isNull()) {
                selectCategoryOfPattern(mutableOf(m_lastPatternFamily), false);
            }
        }
        break;
    }
    case kSaveSingle:
        moveCallback(m_catalogPersonal);
        deselect(m_catalogPersonal);
        m_modelSaveProgress->setValue(0);
        break;
    case kSavePattern:
        moveCallback(m_catalogPersonal);
        if (m_selectedPattern.isNull()) {
            enqueue(new evUICSewError);
        } else if (m_catalogPersonal->getMax() >= kMaxPersonalRows - 1) {
            postBox(kFolderFullText, kStorageFullKey);
            enqueue(new evUICSewError);
        } else {
            makeUniqueEntryName();
        }
        break;
    case kDeleteSingle:
        moveCallback(m_catalogPersonal);
        deselect(m_catalogPersonal);
        break;
    case kCombiMode:
        setPatternFilter(CParameterPtr(new PARI::CParameter(kAllowedInCombinationPar, new PARI::CVariant(true))));
        deselect(m_catalogStitches);
        break;
    case kWaitCombinationChanged: m_waitTimeout = scheduleTimeout(kCombinationWaitMs, nullptr); break;
    case kSaveCombi:
        moveCallback(m_catalogMyCombination);
        deselect(m_catalogMyCombination);
        m_modelSaveProgress->setValue(0);
        m_modelCombiSaveOption->setValue(0);
        break;
    case kDeleteCombi:
        moveCallback(m_catalogMyCombination);
        deselect(m_catalogMyCombination);
        break;
    case kLoadOrOverwriteDelete:
        moveCallback(m_catalogMyCombination);
        m_modelFileAction->setValue(m_combiModified ? 1.0f : 0.0f);
        break;
    default: break;
    }
}

void CUICSewControl::exitInner(EInnerState state)
{
    switch (state) {
    case kSaveSingle:
    case kSavePattern:
    case kDeleteSingle:
    case kSelectFamilyPattern:
    case kSelectUtilityPattern:
    case kCombiSelectFamilyPattern:
    case kInsertFamilyPattern:
    case kDeleteCombi:
    case kLoadOrOverwriteDelete: moveCallback(m_catalogStitches); break;
    case kSaveCombi:
        m_catalogMyCombination->setPlaceholderFlags(Catalog::kPlaceholderFirst, false);
        moveCallback(m_catalogStitches);
        break;
    case kWaitCombinationChanged: cancelTimeout(m_waitTimeout); break;
    case kCombiMode: m_queuedSelection = nullptr; break;
    default: break;
    }
}

// Steps

void CUICSewControl::moveCallback(Catalog* to)
{
    Catalog* from = ICatalogCB::getCatalog();
    if (from == to || to == nullptr) return;
    if (from != nullptr) from->setCatalogCB(nullptr);
    to->setCatalogCB(this);
}

void CUICSewControl::deselect(Catalog* catalog)
{
    if (catalog != nullptr && catalog->getValue() >= 0) catalog->setValue(-1);
}

bool CUICSewControl::storageFull(Catalog* catalog)
{
    return catalog != nullptr && catalog->getFreeSpaceModel() != nullptr && catalog->getFreeSpaceModel()->getValue() <= 0;
}

CUICSewControl::CNodePtr CUICSewControl::selectedNodeOf(Catalog* catalog)
{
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
    if (entry == nullptr) return false;
    // Every delete and overwrite is asked, with the entry's picture when it has one.
    CParameterPtr thumbnail = entry->getProperty(kThumbnailPar);
    if (!hasValue(thumbnail.get())) thumbnail = nullptr;
    return UICUtil::IUIWinMsgBox::execute(boxType, entry->getName().c_str(), thumbnail.get(), nullptr) == UICUtil::IUIWinMsgBox::kConfirmed;
}

void CUICSewControl::load(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    std::string bytes;
    if (!readEntryBytes(reader, bytes)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "CUICSewControl: the entry could not be read");
    }
    // Each receiver reads from its own start.
    post(new MSBI::CMsgSewLoadNewCombination(memoryReader(bytes)));
    m_loadSender.send(memoryReader(bytes));
}

void CUICSewControl::onSingleLoad(const evUICSewLoadCombination& event)
{
    if (!event.entry.isNull()) m_lastPatternFamily = familyOf(event.entry);
    m_selectedPattern = event.entry;
    m_modelSelectedStitch->reset(m_selectedPattern);
    m_historyPending = true;
    if (!m_modelHistory.isNull()) m_modelHistory->locatePattern(m_selectedPattern);
    load(event.reader);
    if (!m_modelHistory.isNull()) m_modelHistory->restoreSelectedSettings(m_selectedPattern);
    const std::vector<ISewControlCB*> observers = m_sewControlCallbacks;
    for (ISewControlCB* observer : observers) observer->onPatternLoaded(m_selectedPattern);
}

bool CUICSewControl::familySelect(const CConstNodePtr& entry, std::string& rememberedFolder, CConstNodePtr& member)
{
    const MMU::CRcPtrConst<PARI::CParameter> family = familyOf(entry);
    if (!hasValue(family.get()) || !hasValue(m_lastPatternFamilyIndex.get())) return false;
    const std::string folder = parentName(entry.get());
    CParameterPtr key = mutableOf(m_lastPatternFamilyIndex);
    if (!rememberedFolder.empty() && rememberedFolder != folder) {
        key = CParameterPtr(new PARI::CParameter(kPatternFamilyIndexPar, new PARI::CVariant(std::int32_t(0))));
    }
    rememberedFolder = folder;
    m_catalogPatternFamilies->setFilterProperty(mutableOf(family));
    const MMU::CRcPtrConst<PCC::CCatalogEntry> found = m_catalogPatternFamilies->selectEntryInFolder(key, false);
    member = CConstNodePtr(found.get());
    return !member.isNull();
}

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
    return CParameterPtr(new PARI::CParameter(kThumbnailPar));
}

CUICSewControl::CPropertiesPtr CUICSewControl::patternProperties(bool allowedInCombination)
{
    CPropertiesPtr properties(m_selectedPattern.isNull() ? new SDDI::CEntryProperties
                                                         : new SDDI::CEntryProperties(m_selectedPattern->getProperties()));
    properties->add(patternThumbnail());
    if (allowedInCombination) {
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
    m_createdName = name;
    createEntry(name, properties);
}

void CUICSewControl::postSave(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer, Catalog* catalog, const CConstNodePtr& entry)
{
    endWriteWatch();
    // An entry made for this save goes again when its write fails or takes too long; an
    // overwritten one keeps its content then.
    const bool created = !entry.isNull() && entry->getName() == m_createdName;
    m_createdName.clear();
    m_writeCatalog = created ? catalog : nullptr;
    m_writeName = entry.isNull() ? std::string() : entry->getName();
    m_writeWatch = std::make_shared<CSewWriteWatch>([this](bool written) { enqueue(new evUICSewWriteEnded(written)); });
    m_writeTimeout = scheduleTimeout(kWriteLimitMs, nullptr);
    post(new MSBI::CMsgSewSaveCombination(MSBI::CWriterPtr(new CSewEntryWriter(writer, m_writeWatch))));
}

void CUICSewControl::endWriteWatch()
{
    if (m_writeWatch) m_writeWatch->abandon();
    m_writeWatch.reset();
    cancelTimeout(m_writeTimeout);
    m_writeCatalog = nullptr;
}

void CUICSewControl::writeEnded(bool written, const char* why)
{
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

void CUICSewControl::replayQueuedSelection()
{
    if (m_queuedSelection.isNull()) return;
    enqueue(new evUICSewSelectCatalogEntry(m_queuedSelection));
    m_queuedSelection = nullptr;
}

// The reactions

int CUICSewControl::takeInner(EInnerState state, OXF::IOxfEvent* event)
{
    if (state == kSingleMode) {
        if (is<evUICSewCombiMode>(event)) return transit(kSingleMode, kCombiMode);
        return 0;
    }
    if (state == kCombiMode) {
        if (is<evUICSewSingleMode>(event)) {
            return transit(kCombiMode, kSingleMode, [this] {
                if (!m_categoryActivated) activateStitchCategory(1, false);
            });
        }
        return 0;
    }
    if (parentOf(state) == kSingleMode) return takeSingle(state, event);
    if (state == kLoadOrOverwriteDelete || isInInner(kLoadOrOverwriteDelete)) return takeDialog(state, event);
    return takeCombi(state, event);
}

// A save in a catalog: a new entry under a unique name when nothing (or the placeholder) is
// selected, else, once confirmed, over the selected entry with the properties given for it.
CUICSewControl::CNodePtr CUICSewControl::saveToSelected(Catalog* catalog,
                                                        const std::function<CPropertiesPtr(const CNodePtr&)>& overwriting)
{
    const CNodePtr node = selectedNodeOf(catalog);
    if (node.isNull() || node->hasFlags(1)) {
        m_modelSaveProgress->setValue(1);
        makeUniqueEntryName();
    } else if (!node->isFolder()) {
        if (confirm(node.get(), kOverwriteBox)) {
            m_modelSaveProgress->setValue(1);
            overwriteEntry(asEntry(CConstNodePtr(node.get())), overwriting(node));
        }
        deselect(catalog);
    }
    return node;
}

// The delete states of both modes: a chosen entry is deleted once confirmed; a failed delete
// shows the entry again; escape goes back.
int CUICSewControl::takeDelete(EInnerState state, EInnerState back, Catalog* catalog, OXF::IOxfEvent* event)
{
    if (is<evUICSewSelectCatalogEntry>(event)) {
        const CNodePtr node = selectedNodeOf(catalog);
        if (!node.isNull() && !node->isFolder() && !node->hasFlags(1)) {
            if (confirm(node.get(), kConfirmBox)) deleteEntry(node->getName());
            deselect(catalog);
        }
        return eventConsumed;
    }
    if (is<evUICSewError>(event)) {
        showAgainAfterFailedDelete(catalog);
        return eventConsumed;
    }
    if (is<evUICSewEscape>(event)) return transit(state, back);
    return 0;
}

int CUICSewControl::takeSingle(EInnerState state, OXF::IOxfEvent* event)
{
    switch (state) {
    case kSelectPattern:
        if (const auto* e = as<evUICSewSelectCatalogEntry>(event)) {
            if (m_stitchCategory != 6) {
                patternFolderSelected(parentName(e->entry.get()));
                CConstNodePtr member;
                if (familySelect(e->entry, m_singleFamilyFolder, member)) {
                    m_selectedPattern = e->entry;
                    m_historyPending = true;
                    if (!m_modelHistory.isNull()) m_modelHistory->locatePattern(m_selectedPattern);
                    m_modelSelectedStitch->reset(m_selectedPattern);
                    enqueue(new evUICSewSelectFamilyEntry(member));
                    return eventConsumed;
                }
            }
            openEntryReader(asEntry(e->entry));
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewLoadCombination>(event)) {
            onSingleLoad(*e);
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewSelectFamilyEntry>(event)) {
            const CConstNodePtr member = e->entry;
            return transit(kSelectPattern, kSelectFamilyPattern, [&] {
                moveCallback(m_catalogPatternFamilies);
                openEntryReader(asEntry(member));
            });
        }
        if (is<evUICSewAddPatternToHistory>(event)) {
            if (!m_modelHistory.isNull()) m_modelHistory->addPattern(m_selectedPattern);
            m_historyPending = false;
            return eventConsumed;
        }
        if (is<evUICSewRemovePatternFromPersonalProgram>(event)) {
            CNodePtr node = selectedNodeOf(m_catalogPersonal);
            const PCC::CCatalogNode* target = !node.isNull() ? node.get() : m_selectedPattern.get();
            if (target != nullptr && confirm(target, kConfirmBox)) {
                const std::string name = target->getName();
                moveCallback(m_catalogPersonal);
                deleteEntry(name);
                moveCallback(m_catalogStitches);
            }
            return eventConsumed;
        }
        if (is<evUICSewBeginSave>(event)) return transit(kSelectPattern, kSaveSingle);
        if (is<evUICSewBeginDelete>(event)) return transit(kSelectPattern, kDeleteSingle);
        if (is<evUICSewAddPatternToPersonalProgram>(event)) return transit(kSelectPattern, kSavePattern);
        return 0;
    case kSelectFamilyPattern:
        if (const auto* e = as<evUICSewLoadCombination>(event)) {
            return transit(kSelectFamilyPattern, kSelectPattern, [&] {
                if (!e->entry.isNull()) m_lastPatternFamily = familyOf(e->entry);
                load(e->reader);
            });
        }
        if (is<evUICSewError>(event)) return transit(kSelectFamilyPattern, kSelectPattern);
        return 0;
    case kSaveSingle:
        if (is<evUICSewSelectCatalogEntry>(event)) {
            enqueue(new evUICSewSave);
            return eventConsumed;
        }
        if (is<evUICSewSave>(event)) {
            if (storageFull(m_catalogPersonal)) {
                postStorageFullBox();
                return eventConsumed;
            }
            saveToSelected(m_catalogPersonal, [&](const CNodePtr& node) {
                CPropertiesPtr properties(new SDDI::CEntryProperties(node->getProperties()));
                properties->add(patternThumbnail());
                return properties;
            });
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewUniqueEntryName>(event)) {
            if (m_selectedPattern.isNull()) {
                enqueue(new evUICSewError);
            } else {
                createSavedEntry(e->name, patternProperties(true));
            }
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewSaveCombination>(event)) {
            postSave(e->writer, m_catalogPersonal, e->entry);
            deselect(m_catalogPersonal);
            m_modelSaveProgress->setValue(2);
            return eventConsumed;
        }
        if (is<evUICSewEscape>(event)) return transit(kSaveSingle, kSelectPattern);
        return 0;
    case kSavePattern:
        if (const auto* e = as<evUICSewUniqueEntryName>(event)) {
            if (m_selectedPattern.isNull()) {
                enqueue(new evUICSewError);
            } else {
                createSavedEntry(e->name, patternProperties(true));
            }
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewSaveCombination>(event)) {
            return transit(kSavePattern, kSelectPattern, [&] { postSave(e->writer, m_catalogPersonal, e->entry); });
        }
        if (is<evUICSewError>(event)) return transit(kSavePattern, kSelectPattern);
        return 0;
    case kDeleteSingle: return takeDelete(kDeleteSingle, kSelectPattern, m_catalogPersonal, event);
    default: return 0;
    }
}

int CUICSewControl::takeCombi(EInnerState state, OXF::IOxfEvent* event)
{
    switch (state) {
    case kSelectOrRemovePattern:
        if (const auto* e = as<evUICSewSelectCatalogEntry>(event)) {
            patternFolderSelected(parentName(e->entry.get()));
            CConstNodePtr member;
            if (familySelect(e->entry, m_combiFamilyFolder, member)) {
                enqueue(new evUICSewInsertFamilyEntry(member));
                return eventConsumed;
            }
            if (hasValue(familyOf(e->entry).get())) m_combiFamilyFolder = parentName(e->entry.get());
            openEntryReader(asEntry(e->entry));
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewLoadCombination>(event)) {
            return transit(kSelectOrRemovePattern, kWaitCombinationChanged, [&] {
                if (!canAddPatternToCombination()) return;
                if (!e->entry.isNull()) m_lastPatternFamily = familyOf(e->entry);
                setCombiModified(true);
                postInsert(e->reader);
                if (!m_modelHistory.isNull()) m_modelHistory->restoreSelectedSettings(e->entry);
            });
        }
        if (const auto* e = as<evUICSewSelectUtilityEntry>(event)) {
            const CParameterPtr key = e->key;
            return transit(kSelectOrRemovePattern, kSelectUtilityPattern, [&] {
                moveCallback(m_catalogUtility);
                const MMU::CRcPtrConst<PCC::CCatalogEntry> found = m_catalogUtility->selectEntryInFolder(key, false);
                if (found.isNull()) {
                    enqueue(new evUICSewError);
                } else {
                    openEntryReader(asEntry(CConstNodePtr(found.get())));
                }
            });
        }
        if (const auto* e = as<evUICSewSelectFamilyEntry>(event)) {
            const CConstNodePtr member = e->entry;
            return transit(kSelectOrRemovePattern, kCombiSelectFamilyPattern, [&] {
                moveCallback(m_catalogPatternFamilies);
                openEntryReader(asEntry(member));
            });
        }
        if (const auto* e = as<evUICSewInsertFamilyEntry>(event)) {
            const CConstNodePtr member = e->entry;
            return transit(kSelectOrRemovePattern, kInsertFamilyPattern, [&] {
                moveCallback(m_catalogPatternFamilies);
                openEntryReader(asEntry(member));
            });
        }
        if (is<evUICSewRemovePattern>(event)) {
            return transit(kSelectOrRemovePattern, kWaitCombinationChanged, [this] {
                const std::int32_t current = m_combinationSnapshot->getCurrentIndex();
                if (current < 0) return;
                setCombiModified(m_combinationSnapshot->getPatternCount() - 1 != 0);
                m_combinationSnapshot->removePatternAt(current);
            });
        }
        if (is<evUICSewRemoveAllPatterns>(event)) {
            CParameterPtr thumbnail;
            if (m_combinationSnapshot->getPatternCount() > 0) {
                thumbnail = m_combinationSnapshot->createCombinationThumbnail(combinationThumbnailWidth, combinationThumbnailHeight,
                                                                              true, true);
            }
            if (UICUtil::IUIWinMsgBox::execute(kConfirmBox, "", thumbnail.get(), nullptr) == UICUtil::IUIWinMsgBox::kConfirmed) {
                setCombiModified(false);
                m_combinationSnapshot->removePatternAt(-1);
            }
            return eventConsumed;
        }
        if (is<evUICSewBeginSave>(event)) return transit(kSelectOrRemovePattern, kSaveCombi);
        if (is<evUICSewBeginDelete>(event)) return transit(kSelectOrRemovePattern, kDeleteCombi);
        if (is<evUICSewModeLoadNewCombination>(event)) return transit(kSelectOrRemovePattern, kLoadNewCombination);
        if (is<evUICSewModeOverwriteCombination>(event)) return transit(kSelectOrRemovePattern, kOverwriteCombination);
        if (is<evUICSewModeDeleteCombination>(event)) return transit(kSelectOrRemovePattern, kEmptyCombination);
        return 0;
    case kWaitCombinationChanged:
        if (is<evUICSewCombinationChanged>(event) ||
            (event->isTypeOf(OXF::OMTimeoutEventId) && event == m_waitTimeout && m_waitTimeout != nullptr)) {
            if (event == m_waitTimeout) m_waitTimeout = nullptr;
            return transit(kWaitCombinationChanged, kSelectOrRemovePattern, [this] { replayQueuedSelection(); });
        }
        // A choice made while the machine changes the combination waits for the change.
        if (const auto* e = as<evUICSewSelectCatalogEntry>(event)) {
            if (m_queuedSelection.isNull()) m_queuedSelection = e->entry;
            return eventConsumed;
        }
        return 0;
    case kSelectUtilityPattern:
        if (const auto* e = as<evUICSewLoadCombination>(event)) {
            return transit(kSelectUtilityPattern, kWaitCombinationChanged, [&] {
                if (!canAddPatternToCombination()) return;
                setCombiModified(true);
                postInsert(e->reader);
            });
        }
        if (is<evUICSewError>(event)) return transit(kSelectUtilityPattern, kSelectOrRemovePattern);
        return 0;
    case kCombiSelectFamilyPattern:
        if (const auto* e = as<evUICSewLoadCombination>(event)) {
            return transit(kCombiSelectFamilyPattern, kWaitCombinationChanged, [&] {
                setCombiModified(true);
                m_lastPatternFamily = familyOf(e->entry);
                std::string bytes;
                readEntryBytes(e->reader, bytes);
                post(new MSBI::CMsgSewLoadCombinationAndReplacePattern(memoryReader(bytes), m_combinationSnapshot->getCurrentIndex()));
            });
        }
        if (is<evUICSewError>(event)) return transit(kCombiSelectFamilyPattern, kSelectOrRemovePattern);
        return 0;
    case kInsertFamilyPattern:
        if (const auto* e = as<evUICSewLoadCombination>(event)) {
            return transit(kInsertFamilyPattern, kWaitCombinationChanged, [&] {
                if (!canAddPatternToCombination()) return;
                setCombiModified(true);
                m_lastPatternFamily = familyOf(e->entry);
                postInsert(e->reader);
            });
        }
        if (is<evUICSewError>(event)) return transit(kInsertFamilyPattern, kSelectOrRemovePattern);
        return 0;
    case kSaveCombi:
        if (is<evUICSewSelectCatalogEntry>(event)) {
            enqueue(new evUICSewSave);
            return eventConsumed;
        }
        if (is<evUICSewSave>(event)) {
            if (storageFull(m_catalogMyCombination)) {
                postStorageFullBox();
                return eventConsumed;
            }
            const CNodePtr node = saveToSelected(m_catalogMyCombination, [&](const CNodePtr&) { return combinationProperties(); });
            if (!node.isNull()) m_catalogMyCombination->setPlaceholderFlags(Catalog::kPlaceholderFirst, false);
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewUniqueEntryName>(event)) {
            createSavedEntry(e->name, combinationProperties());
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewSaveCombination>(event)) {
            setCombiModified(false);
            postSave(e->writer, m_catalogMyCombination, e->entry);
            deselect(m_catalogMyCombination);
            m_modelSaveProgress->setValue(2);
            return eventConsumed;
        }
        if (is<evUICSewEscape>(event)) return transit(kSaveCombi, kSelectOrRemovePattern);
        return 0;
    case kDeleteCombi: return takeDelete(kDeleteCombi, kSelectOrRemovePattern, m_catalogMyCombination, event);
    default: return 0;
    }
}

int CUICSewControl::takeDialog(EInnerState state, OXF::IOxfEvent* event)
{
    switch (state) {
    case kLoadOrOverwriteDelete:
        if (is<evUICSewEscape>(event) || is<evUICSewError>(event)) return transit(kLoadOrOverwriteDelete, kSelectOrRemovePattern);
        return 0;
    case kLoadSave:
        if (is<evUICSewRemovePatternFromPersonalProgram>(event)) return transit(kLoadSave, kDeleteCombination);
        return 0;
    case kDeleteCombination:
        if (const auto* e = as<evUICSewSelectCatalogEntry>(event)) {
            if (!e->entry.isNull() && confirm(e->entry.get(), kConfirmBox)) deleteEntry(e->entry->getName());
            deselect(m_catalogMyCombination);
            return eventConsumed;
        }
        if (is<evUICSewError>(event)) {
            showAgainAfterFailedDelete(m_catalogMyCombination);
            return eventConsumed;
        }
        if (is<evUICSewModeLoadNewCombination>(event)) return transit(kDeleteCombination, kLoadSave);
        return 0;
    case kLoadNewCombination:
        if (const auto* e = as<evUICSewSelectCatalogEntry>(event)) {
            openEntryReader(asEntry(e->entry));
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewLoadCombination>(event)) {
            setCombiModified(false);
            load(e->reader);
            enqueue(new evUICSewEscape);
            return eventConsumed;
        }
        if (is<evUICSewAddPatternToPersonalProgram>(event)) {
            if (storageFull(m_catalogMyCombination)) {
                postStorageFullBox();
            } else {
                makeUniqueEntryName();
            }
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewUniqueEntryName>(event)) {
            createSavedEntry(e->name, combinationProperties());
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewSaveCombination>(event)) {
            setCombiModified(false);
            postSave(e->writer, m_catalogMyCombination, e->entry);
            return eventConsumed;
        }
        if (is<evUICSewModeOverwriteCombination>(event)) return transit(kLoadNewCombination, kOverwriteCombination);
        if (is<evUICSewModeDeleteCombination>(event)) return transit(kLoadNewCombination, kEmptyCombination);
        return 0;
    case kOverwriteCombination:
        if (const auto* e = as<evUICSewSelectCatalogEntry>(event)) {
            bool overwritten = false;
            if (!e->entry.isNull()) {
                const CParameterPtr readOnly = e->entry->getProperty(kIsReadOnlyPar);
                const PARI::CVariant* value = hasValue(readOnly.get()) ? readOnly->getValue(PARI::CParameter::Temp, true) : nullptr;
                // The space is checked whatever the entry says; only a true read-only refuses.
                if (storageFull(m_catalogMyCombination)) {
                    postStorageFullBox();
                } else if (value != nullptr && value->isScalar() && value->getBool()) {
                    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kReadOnlyTrace);
                    UICUtil::IUIWinMsgBox::execute(0, kReadOnlyBox, nullptr, nullptr);
                } else if (confirm(e->entry.get(), kConfirmBox)) {
                    overwriteEntry(asEntry(e->entry), combinationProperties());
                    overwritten = true;
                }
            }
            if (!overwritten) enqueue(new evUICSewEscape);
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewSaveCombination>(event)) {
            setCombiModified(false);
            postSave(e->writer, m_catalogMyCombination, e->entry);
            enqueue(new evUICSewEscape);
            return eventConsumed;
        }
        if (is<evUICSewAddPatternToPersonalProgram>(event)) {
            if (storageFull(m_catalogMyCombination)) {
                postStorageFullBox();
                return eventConsumed;
            }
            const CNodePtr node = selectedNodeOf(m_catalogMyCombination);
            if (!node.isNull() && !node->isFolder() && !node->hasFlags(1) && confirm(node.get(), kConfirmBox)) {
                overwriteEntry(asEntry(CConstNodePtr(node.get())), combinationProperties());
            } else {
                makeUniqueEntryName();
            }
            return eventConsumed;
        }
        if (const auto* e = as<evUICSewUniqueEntryName>(event)) {
            createSavedEntry(e->name, combinationProperties());
            return eventConsumed;
        }
        if (is<evUICSewModeDeleteCombination>(event)) return transit(kOverwriteCombination, kEmptyCombination);
        if (is<evUICSewModeLoadNewCombination>(event)) return transit(kOverwriteCombination, kLoadNewCombination);
        return 0;
    case kEmptyCombination:
        if (const auto* e = as<evUICSewSelectCatalogEntry>(event)) {
            if (!e->entry.isNull() && confirm(e->entry.get(), kConfirmBox)) {
                CPropertiesPtr properties(new SDDI::CEntryProperties);
                properties->add(CParameterPtr(new PARI::CParameter(kThumbnailPar)));
                changeEntry(asEntry(e->entry), properties, true);
            }
            deselect(m_catalogMyCombination);
            return eventConsumed;
        }
        if (is<evUICSewModeOverwriteCombination>(event)) return transit(kEmptyCombination, kOverwriteCombination);
        if (is<evUICSewModeLoadNewCombination>(event)) return transit(kEmptyCombination, kLoadNewCombination);
        return 0;
    default: return 0;
    }
}

}  // namespace UICSew
