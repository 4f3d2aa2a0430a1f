// What changes which designs the combination holds: loading, adding, cloning with automatic
// placement, deleting, clearing, combining and joining, the basting frame, and the choice of
// the hoop that holds the combination.
#include <algorithm>
#include <memory>

#include "framework/OXF/OMThread.h"
#include "framework/THMI/IWinThread.h"
#include "framework/TCSI/Assertion.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "parameters/PARI/LastParameterNumber.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/PCC/CCatalogNode.h"
#include "ui/UICEby/CUICEbyAffineTransform.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/DesignWalks.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICUtil/RunInOwnHandler.h"

namespace UICEby {

using namespace design_walks;

namespace {

using LockSystemMode = MACI::CMsgMACLockSystemMode::CLockSystemMode;

// The box type a catalogue node asks for: 0 for no lettering file, 5 or 12 for one.
std::int32_t letteringBoxOf(const MMU::CRcPtr<PCC::CCatalogNode>& node)
{
    if (node.isNull()) return 0;
    const PCC::CCatalogNode::CParameterPtr property = node->getProperty(CUICEbyCombinedDesign::kFontFileProperty);
    if (property.isNull()) return 0;
    const PARI::CVariant* value = property->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr) return 0;
    std::int32_t n = 0;
    if (value->getType() == PARI::CVariant::Long) {
        n = value->getLong();
    } else if (value->getType() == PARI::CVariant::Float) {
        n = static_cast<std::int32_t>(value->getFloat());
    } else if (value->getType() == PARI::CVariant::Bool) {
        n = value->getBool() ? 1 : 0;
    }
    // Zero and negative values mean no lettering, 2 picks box 12 and any other positive value box
    // 5. Numbers reach this point truncated, so a float of 2.7 counts as 2 and gives 12, while a
    // Bool true counts as 1 and gives 5.
    if (n <= 0) return 0;
    return n == 2 ? 12 : 5;
}

// Null when there is no IWinThread instance; loadDesign then shows the box directly in the calling
// thread.
OXF::OMThread* windowThread()
{
    THMI::IWinThread* holder = THMI::IWinThread::findInstance();
    return holder == nullptr ? nullptr : holder->getWindowThread();
}

// Moves the design behind the back of its entry, so callers must call updatePosition() on that
// entry afterwards.
void translateDesign(UEPI::IDesign* design, std::int32_t dx, std::int32_t dy)
{
    CUICEbyAffineTransform transform;
    transform.translate(dx, dy);
    design->applyTransform(transform);
}

// The hoop area runs from 0 to w and from 0 to h, and an edge lying exactly on a border still
// counts as inside.
bool leavesHoop(const CUICEbyExtent& r, std::int32_t w, std::int32_t h) { return r.left < 0 || r.right > w || r.maxY > h || r.minY < 0; }

}  // namespace

// Entries ----------------------------------------------------------------------------------

bool CUICEbyCombinedDesign::isBasting(UEPI::IDesign* design) const { return design != nullptr && design->getName() == kBastingName; }

// The name is the sole mark of the basting frame. It is an ordinary child of the root otherwise.
UEPI::IDesign* CUICEbyCombinedDesign::findBastingDesign() const
{
    for (UEPI::IDesign* design : designs()) {
        if (isBasting(design)) return design;
    }
    return nullptr;
}

// Doesn't look for an existing entry, so callers make sure the design has none yet. The returned
// reference survives further additions because each entry sits in its own heap object; it dies
// with removeEntry() or a clearing of the list.
CUICEbyCombinedDesign::CDesignEntry& CUICEbyCombinedDesign::addEntry(UEPI::IDesign* design)
{
    m_entries.push_back(std::make_unique<CDesignEntry>(design, this));
    return *m_entries.back();
}

void CUICEbyCombinedDesign::removeEntry(UEPI::IDesign* design)
{
    std::erase_if(m_entries, [design](const auto& entry) { return entry->getDesign() == design; });
}

// Brings the entries in line with the designs the root holds. The root gets an entry of its own
// but is not reported in `added`; the basting frame gets none, which keeps it out of everything
// that goes through findEntry(). Designs that already have an entry keep it, so `added` lists
// exactly the newcomers.
void CUICEbyCombinedDesign::ensureEntries(std::vector<UEPI::IDesign*>* added)
{
    if (m_root == nullptr) return;
    if (getRootEntry() == nullptr) addEntry(m_root);
    for (UEPI::IDesign* design : designs()) {
        if (isBasting(design) || findEntry(design) != nullptr) continue;
        addEntry(design);
        if (added != nullptr) added->push_back(design);
    }
}

// Loading ----------------------------------------------------------------------------------

UEPI::IDesign* CUICEbyCombinedDesign::loadDesign(bool clearFirst, const MMU::CRcPtr<FSAI::IReader>& reader,
                                                 const MMU::CRcPtr<PCC::CCatalogNode>& node, std::int32_t option, LoadDone done)
{
    // Shared so that the deferred handler below can hold a copy: the lock then lasts until that
    // handler is finished, not just until this method returns.
    auto lock = std::make_shared<LockSystemMode>();
    const std::int32_t boxType = letteringBoxOf(node);
    UEPI::IDesign* design = nullptr;
    if (boxType == 0) {
        // Without lettering the load is done at once, and `done` is called before returning, with
        // null if nothing was loaded.
        if (m_root != nullptr && !reader.isNull()) {
            if (clearFirst) clear();
            design = finishLoad(clearFirst, m_root->load(*reader.get(), node.get(), option), false, {});
        }
        if (done) done(design);
        return design;
    }
    // The box is a modal loop: from a handler of the window thread it runs in a handler of
    // its own, so that the thread's other objects go on taking their events meanwhile.
    OXF::OMThread* window = windowThread();
    if (window != nullptr && window->isCallingThread()) {
        // The handler may start after the combination is gone, so it carries a weak reference and
        // tests it before touching `this`. It tests again after loadAfterBox(), because the box
        // loop can outlive the object too. In either case `done` is still called, with null.
        std::weak_ptr<bool> alive = m_alive;
        UICUtil::runInOwnHandler(window, [this, alive, lock, clearFirst, reader, node, option, boxType, done] {
            UEPI::IDesign* loaded = alive.expired() ? nullptr : loadAfterBox(clearFirst, reader, node, option, boxType);
            if (alive.expired()) loaded = nullptr;
            if (done) done(loaded);
        });
        // Null here does not mean failure: on this path the result reaches the caller through
        // `done`.
        return nullptr;
    }
    design = loadAfterBox(clearFirst, reader, node, option, boxType);
    if (done) done(design);
    return design;
}

UEPI::IDesign* CUICEbyCombinedDesign::loadAfterBox(bool clearFirst, const MMU::CRcPtr<FSAI::IReader>& reader,
                                                   const MMU::CRcPtr<PCC::CCatalogNode>& node, std::int32_t option, std::int32_t boxType)
{
    std::weak_ptr<bool> alive = m_alive;
    // The box writes the typed text into this parameter, which starts as an empty string.
    MMU::CRcPtr<PARI::CParameter> typed(new PARI::CParameter(kTypedTextParameter, new PARI::CVariant(std::string())));
    const std::int32_t answer = UICUtil::IUIWinMsgBox::execute(boxType, "", typed.get(), nullptr);
    // The box served the thread's events; the combination may have gone meanwhile.
    if (alive.expired() || answer != UICUtil::IUIWinMsgBox::kConfirmed) return nullptr;
    const PARI::CVariant* value = typed->getValue(PARI::CParameter::Temp, true);
    // Confirming without typing anything counts as cancelling.
    if (value == nullptr || value->getType() != PARI::CVariant::String || value->getString().empty()) return nullptr;
    const std::string text = value->getString();
    if (m_root == nullptr || reader.isNull()) return nullptr;
    // Clearing waits until the text is confirmed, so that a cancelled box leaves the present
    // designs untouched.
    if (clearFirst) clear();
    return finishLoad(clearFirst, m_root->loadLettering(*reader.get(), node.get(), option), true, text);
}

// Common end of both loading paths: makes the entries, centres the newcomers in the hoop, sets the
// selection and tells the listeners. A null design ends it at once without a notification of its
// own.
UEPI::IDesign* CUICEbyCombinedDesign::finishLoad(bool clearFirst, UEPI::IDesign* design, bool lettering, const std::string& text)
{
    if (design == nullptr) return nullptr;
    if (lettering && design->getSettings() != nullptr) design->getSettings()->setText(text);
    std::vector<UEPI::IDesign*> added;
    // Must come before anything that needs findEntry(). It also tells which designs are new, since
    // one load may bring several.
    ensureEntries(&added);
    if (!added.empty() && m_hoop != nullptr && m_hoop->hasHoop()) {
        CUICEbyExtent all;
        // The newcomers are centred as a group: their common box is measured first and each gets
        // the same shift, which keeps their arrangement. With a box centred on (300, 200) and a
        // hoop centre of (500, 400), each moves by (200, 200).
        for (UEPI::IDesign* d : added) all.unite(getDesignExtent(d));
        std::int32_t hx = 0;
        std::int32_t hy = 0;
        m_hoop->getHoopCentre(hx, hy);
        if (all.centreX() != hx || all.centreY() != hy) {
            for (UEPI::IDesign* d : added) {
                translateDesign(d, hx - all.centreX(), hy - all.centreY());
                if (CDesignEntry* entry = findEntry(d)) entry->updatePosition();
            }
        }
    }
    // New designs change the extent of the whole, so the root's position is stale even if nothing
    // was shifted.
    if (CDesignEntry* root = getRootEntry()) root->updatePosition();
    setStopLayerMode(false);
    const std::vector<UEPI::IStopLayer*> layers = stopLayersOf(design);
    if (!layers.empty() && isStoneTool(classifyStopLayerTool(layers.front()))) design->prepareToolLayer();
    // A load that replaced everything selects index -1, which applyTransformation() can treat as
    // the whole combination, and picks a hoop for the new size. A load that added to the
    // combination keeps the hoop and selects the last design, counting on the new one being there.
    if (clearFirst) {
        selectDesign(-1);
        chooseHoop();
        setCurrentStitch(getFirstStitchOfStopLayer(0));
    } else {
        selectDesign(getDesignCount() - 1);
    }
    refreshDependentModels();
    notifyChanged(true, kChanged);
    return design;
}

// Adds the design and its entry only. Selection, dependent models, the root's position and the
// notification are left to the caller.
UEPI::IDesign* CUICEbyCombinedDesign::addDesign(UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches)
{
    if (m_root == nullptr) return nullptr;
    UEPI::IDesign* design = m_root->addStitches(stitches, -1);
    if (design != nullptr) addEntry(design);
    return design;
}

// Cloning ----------------------------------------------------------------------------------

UEPI::IDesign* CUICEbyCombinedDesign::cloneDesign(UEPI::IDesign* design)
{
    // The copy stays exactly where the original lies and the selection is unchanged;
    // cloneSelectedDesign() is the variant that finds a free place and selects the copy.
    if (design == nullptr || m_root == nullptr) return nullptr;
    UEPI::IDesign* copy = m_root->cloneDesign(design->getId(0));
    if (copy == nullptr) return nullptr;
    addEntry(copy).updatePosition();
    if (CDesignEntry* root = getRootEntry()) root->updatePosition();
    refreshDependentModels();
    return copy;
}

void CUICEbyCombinedDesign::cloneSelectedDesign()
{
    UEPI::IDesign* source = getSelectedDesign();
    if (!canCloneSelectedDesign() || source == nullptr) return;
    // Measured before cloning, so that this is the box of the designs already there, which the
    // placement below works around.
    const CUICEbyExtent root = getDesignExtent(m_root);
    UEPI::IDesign* copy = m_root->cloneDesign(source->getId(0));
    if (copy == nullptr) return;
    setStopLayerMode(false);
    selectDesign(getDesignCount() - 1);
    refreshDependentModels();
    CDesignEntry& entry = addEntry(copy);
    if (m_hoop != nullptr) {
        // The hoop the combination is laid out in, attached or not.
        std::int32_t w = 0;
        std::int32_t h = 0;
        m_hoop->getSelectedHoopSize(w, h);
        const CUICEbyExtent c = getDesignExtent(copy);
        std::int32_t dx = 0;
        // Without a preceding design to learn from, the copy goes one own height towards smaller
        // y, edge to edge with the source.
        std::int32_t dy = -c.height();
        const std::vector<UEPI::IDesign*> all = designs();
        const std::int32_t at = indexOfDesign(source);
        // Repeats the step that led from the preceding design to the source, so that cloning again
        // and again continues a row. With left edges at 100 and 250 the copy lands at 400.
        if (at >= 1) {
            UEPI::IDesign* before = all[std::size_t(at - 1)];
            const CUICEbyExtent s = getDesignExtent(source);
            const CUICEbyExtent p = getDesignExtent(before);
            dx = s.left - p.left;
            dy = s.maxY - p.maxY;
            const CUICEbyExtent moved = c.moved(dx, dy);
            // The step is given up if it leaves the hoop or stretches the combination's box in y.
            // The step between the two designs before is tried instead, which continues an older
            // row; with only one predecessor the first step stands.
            if (leavesHoop(moved, w, h) || (dy > 0 && moved.maxY > root.maxY) || (dy < 0 && moved.minY < root.minY)) {
                if (at >= 2) {
                    const CUICEbyExtent q = getDesignExtent(all[std::size_t(at - 2)]);
                    dx = p.left - q.left;
                    dy = p.maxY - q.maxY;
                }
            }
        }
        // Each test works on the result of the one before, so the order matters. Past the right or
        // left border the copy goes beyond the low-y edge of the existing designs; past the high
        // or low y border it goes into a new column at their right. Example: hoop 1000 by 1000, a
        // single design at 100 to 300 in x and y. The first shift gives y -100 to 100, the last
        // test moves that by (200, 200), and the copy ends at x 300 to 500, y 100 to 300.
        CUICEbyExtent r = c.moved(dx, dy);
        if (r.right > w) r.offset(root.left - r.left, root.minY - r.maxY);
        if (r.left < 0) r.offset(root.right - r.right, root.minY - r.maxY);
        if (r.maxY > h) r.offset(root.right - r.left, root.minY - r.minY);
        if (r.minY < 0) r.offset(root.right - r.left, root.maxY - r.maxY);
        // No place found: the copy goes to the middle of the hoop. Both branches compute the shift
        // from `c`, the copy's actual place, because `r` was only a trial.
        if (leavesHoop(r, w, h)) {
            dx = w / 2 - (c.right + c.left) / 2;
            dy = h / 2 - (c.maxY + c.minY) / 2;
        } else {
            dx = r.left - c.left;
            dy = r.maxY - c.maxY;
        }
        // A zero shift would hide the copy exactly on top of its source, for instance when a
        // centred design falls back to the middle.
        if (dx == 0 && dy == 0) dy = -100;
        translateDesign(copy, dx, dy);
    }
    entry.updatePosition();
    if (CDesignEntry* rootEntry = getRootEntry()) rootEntry->updatePosition();
    notifyChanged(true, kChanged);
}

// Deleting ---------------------------------------------------------------------------------

void CUICEbyCombinedDesign::deleteDesign(UEPI::IDesign* design)
{
    // Deleting the root means emptying the combination; the root object itself stays.
    if (design == nullptr || m_root == nullptr) return;
    if (design == m_root) {
        clear();
        return;
    }
    // The entry holds a plain pointer to the design, so it goes before the design does.
    removeEntry(design);
    m_root->removeDesign(design->getId(0));
    const std::int32_t selected = m_selectedDesign;
    setStopLayerMode(false);
    // The selection steps back by one and stops at 0: 3 becomes 2, while 0 and -1 both become 0.
    selectDesign(std::max(selected - 1, 0));
    refreshDependentModels();
    notifyChanged(true, kChanged);
}

void CUICEbyCombinedDesign::deleteSelectedDesign()
{
    if (!canDeleteSelectedDesign()) return;
    if (UEPI::IDesign* design = getSelectedDesign()) {
        std::int32_t answer = UICUtil::IUIWinMsgBox::kNotConfirmed;
        {
            // The lock covers only the time the box is open and is released before the deletion
            // starts.
            LockSystemMode lock;
            answer = UICUtil::IUIWinMsgBox::execute(7, nullptr, nullptr, nullptr);
        }
        if (answer != UICUtil::IUIWinMsgBox::kConfirmed) return;
        deleteDesign(design);
    }
    // With the last design gone, clear() also resets the selection, the stitch position and the
    // offsets.
    if (getDesignCount() == 0) clear();
}

void CUICEbyCombinedDesign::deleteDesignsByName(const std::string& name)
{
    // Each deletion changes the list being walked, so the search starts again on a fresh list
    // after every hit and ends with a pass that finds nothing.
    for (bool again = true; again;) {
        again = false;
        for (UEPI::IDesign* design : designs()) {
            bool matches = design->getName() == name;
            if (!matches) {
                const std::vector<UEPI::IStopLayer*> layers = stopLayersOf(design);
                // A design also matches by the brand of its thread, but only if it has exactly one
                // stop layer.
                matches = layers.size() == 1 && layers.front()->getThread() != nullptr && layers.front()->getThread()->getBrand() == name;
            }
            if (matches) {
                deleteDesign(design);
                again = true;
                break;
            }
        }
    }
}

void CUICEbyCombinedDesign::clear()
{
    // The entries point to the designs the root is about to drop, so they go first. The root's own
    // entry goes too; ensureEntries() makes it again at the next load.
    m_entries.clear();
    if (m_root != nullptr) m_root->clear();
    m_selectedDesign = -2;
    m_currentStopLayer = -1;
    m_currentStitch = -1;
    // -1 means not yet known and makes isFittingInHoop() compute the answer again.
    m_hoopFit = -1;
    m_startOffsetX = m_startOffsetY = m_endOffsetX = m_endOffsetY = 0;
    notifyChanged(true, kChanged);
}

// Combining and joining --------------------------------------------------------------------

bool CUICEbyCombinedDesign::combineAllDesigns()
{
    // If the root refuses to join, nothing has been changed yet. The root is used without a null
    // test here, relying on canCombineDesigns() to refuse when there is none.
    if (!canCombineDesigns() || !m_root->joinAll(1)) return false;
    // The old entries describe designs that were merged. ensureEntries() below builds new ones, so
    // the recorded rotation, scale and mirroring start afresh and a later reset cannot take back
    // what was done before combining.
    m_entries.clear();
    m_selectedDesign = m_currentStopLayer = m_currentStitch = m_hoopFit = -1;
    setStopLayerMode(false);
    selectDesign(-1);
    refreshDependentModels();
    ensureEntries(nullptr);
    for (const auto& entry : m_entries) entry->updatePosition();
    notifyChanged(true, kChanged);
    return true;
}

bool CUICEbyCombinedDesign::joinDesigns(UEPI::IDesign* design, UEPI::IDesign* other, std::int32_t flag)
{
    if (design == nullptr || other == nullptr || m_root == nullptr) return false;
    // The id of `other` is fed into getId() of `design`, and the one resulting number tells the
    // root which pair to join.
    const std::int32_t number = design->getId(other->getId(flag));
    if (!m_root->joinDesigns(number)) return false;
    // `other` is absorbed and loses its entry; `design` keeps its entry with the recorded
    // transformations.
    removeEntry(other);
    const std::int32_t selected = std::max(m_selectedDesign - 1, 0);
    setStopLayerMode(false);
    selectDesign(selected);
    refreshDependentModels();
    notifyChanged(true, kChanged);
    return true;
}

// Basting ----------------------------------------------------------------------------------

std::vector<std::pair<std::int32_t, std::int32_t>> CUICEbyCombinedDesign::bastingFrame(const CUICEbyExtent& e) const
{
    // The frame starts 30 units outside the extent and is walked from the low-y left corner along
    // the left side, the high-y side, the right side and back along the low-y side. Points outside
    // the hoop are dropped or, on the two horizontal sides, replaced by one nearer the middle.
    // Needs m_hoop, which addBastingStitches() checks.
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    std::int32_t l = e.left - 30;
    std::int32_t r = e.right + 30;
    std::int32_t t = e.minY - 30;
    std::int32_t b = e.maxY + 30;
    // Whole steps of 60 between the edges, the slack split on both sides.
    std::int32_t s = r - l + 61;
    // Example with an extent from 100 to 400: l = 70, r = 430, s = 421. The remainder 1 gives (1 -
    // 60) / 2 = -29, so l = 70 - 29 - 30 = 11 and r = 11 + 420 + 60 = 491, which is 8 steps of 60.
    l = l + ((s % 60) - 60) / 2 - 30;
    r = l + (s / 60) * 60 + 60;
    s = b - t + 61;
    t = t + ((s % 60) - 60) / 2 - 30;
    b = t + (s / 60) * 60 + 60;
    std::int32_t w = 0;
    std::int32_t h = 0;
    m_hoop->getHoopSize(w, h);
    const std::int32_t middle = h / 2;
    // From here on the width need no longer be a multiple of 60, which is why the horizontal walks
    // below test for overshooting. The height is not clamped and stays a multiple.
    l = std::max(l, 1);
    if (r >= w) r = w - 1;

    const auto add = [&](std::int32_t x, std::int32_t y) { points.emplace_back(x, y); };
    // Four points at one x, 20 units forward in y and 10 back. Done once per frame, at the first
    // point that lies in the hoop.
    const auto lockIn = [&](std::int32_t x, std::int32_t y) {
        add(x, y);
        add(x, y + 10);
        add(x, y + 20);
        add(x, y + 10);
    };
    // The first point towards the hoop's middle row that lies in the hoop, if any.
    const auto searchTowardsMiddle = [&](std::int32_t x, std::int32_t y, std::pair<std::int32_t, std::int32_t>* found) {
        // Gives up after 100 steps, that is 2000 units, and then adds nothing.
        const std::int32_t step = y > middle ? -20 : 20;
        for (std::int32_t n = 1; n <= 100; ++n) {
            const std::int32_t yy = y + n * step;
            if (isInHoop(x, yy)) {
                add(x, yy);
                if (found != nullptr) *found = {x, yy};
                return;
            }
        }
    };

    bool started = false;
    if (isInHoop(l, t)) {
        add(l, t);
        lockIn(l, t);
        started = true;
    }
    std::int32_t y = t;
    do {
        // The height is a whole number of steps, so this ends exactly on b, and the walk back up
        // the right side ends exactly on t.
        y += 60;
        if (isInHoop(l, y)) {
            add(l, y);
            if (!started) {
                lockIn(l, y);
                started = true;
            }
        }
    } while (y < b);
    std::int32_t x = l;
    do {
        // Limited to the hoop's last column, because the last step may go past r. A point beyond r
        // that is not in the hoop gets no replacement.
        x = std::min(x + 60, w - 1);
        if (isInHoop(x, y)) {
            add(x, y);
        } else if (x <= r) {
            searchTowardsMiddle(x, y, nullptr);
        }
    } while (x < r);
    do {
        y -= 60;
        if (isInHoop(x, y)) add(x, y);
    } while (t < y);
    std::pair<std::int32_t, std::int32_t> last{-1, -1};
    do {
        x -= 60;
        if (isInHoop(x, y)) {
            add(x, y);
            last = {x, y};
        } else if (x >= l) {
            searchTowardsMiddle(x, y, &last);
        }
    } while (l < x);
    // The last point is repeated to end the seam. The -1 pair means that the low-y side gave no
    // point at all.
    if (last.first >= 0 && last.second >= 0) add(last.first, last.second);
    return points;
}

void CUICEbyCombinedDesign::addBastingStitches(bool aroundHoop)
{
    // The old frame goes first, before the extent is measured, so there is at most one frame.
    removeBastingStitches();
    if (m_hoop == nullptr || m_root == nullptr) return;
    UEPI::IDesign* design = nullptr;
    if (aroundHoop) {
        design = m_root->addStitches(m_hoop->createOutlineIterator(60), -1);
    } else {
        auto* list = new UEPI::CSimpleStitchIterator;
        UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
        // The raw pointer is kept only to fill the list before it is handed to the root.
        stitches.reset(list);
        for (const auto& [x, y] : bastingFrame(getDesignExtent(m_root))) list->addStitch(static_cast<float>(x), static_cast<float>(y), 0);
        design = m_root->addStitches(stitches, -1);
    }
    // The name must be set before the next ensureEntries(): it is what makes isBasting() true and
    // keeps the frame without an entry.
    if (design != nullptr) design->setName(kBastingName);
    refresh({kStopLayerModeModel, kStopLayerSelector, kThreadColour, kThreadCode, kThreadBrand});
    notifyChanged(true, kChanged);
}

// The hoop ---------------------------------------------------------------------------------

bool CUICEbyCombinedDesign::isFittingInHoop()
{
    // Having no hoop counts as not fitting, and this answer is not stored.
    if (m_hoop == nullptr || !m_hoop->hasHoop()) return false;
    if (m_hoopFit == -1) {
        const CUICEbyExtent e = getDesignExtent(m_root);
        // Quick test: if the four corners of the extent are in the hoop, the stitches are not
        // looked at.
        bool fits = isInHoop(e.left, e.maxY) && isInHoop(e.right, e.maxY) && isInHoop(e.right, e.minY) && isInHoop(e.left, e.minY);
        if (!fits) {
            fits = true;
            // A corner of the box can lie outside a rounded hoop although no stitch does, so the
            // stitches decide. The basting frame and coordinates that are not stitches are
            // ignored, and the first stitch outside ends the search.
            for (UEPI::IDesign* design : designs()) {
                if (isBasting(design)) continue;
                forEachCoordinate(design, [&](const UEPI::IStitchCoord& c, std::int32_t) {
                    if (!c.isStitch()) return true;
                    std::int32_t x = 0;
                    std::int32_t y = 0;
                    truncatedPosition(c, x, y);
                    if (!isInHoop(x, y)) fits = false;
                    return fits;
                });
                if (!fits) break;
            }
        }
        m_hoopFit = fits ? 1 : 0;
    }
    return m_hoopFit == 1;
}

void CUICEbyCombinedDesign::chooseHoop()
{
    if (m_hoop == nullptr) return;
    // An attached hoop is taken whatever its size; the search below is for the case that none is
    // attached.
    if (m_hoop->isHoopAttached()) {
        m_hoop->selectHoop(m_hoop->getAttachedHoop(), true);
        centreInHoop(m_root);
        return;
    }
    const std::int32_t largest = PARI::lastParameterLong(kModelParameter) == 1 ? 3 : 5;
    const CUICEbyExtent e = getDesignExtent(m_root);
    std::int32_t chosen = largest;
    // Takes the first hoop larger than the extent in both directions, which relies on the indices
    // running from small to large. A hoop of exactly the design's size is passed over, and if none
    // is large enough the largest stays chosen.
    for (std::int32_t i = 0; i <= largest; ++i) {
        std::int32_t w = 0;
        std::int32_t h = 0;
        m_hoop->getHoopInfo(i, w, h);
        if (w > e.width() && h > e.height()) {
            chosen = i;
            break;
        }
    }
    m_hoop->selectHoop(chosen, true);
    centreInHoop(m_root);
    // The stored answer belonged to the former hoop and place. The design has to be centred before
    // the test, as the test uses its actual coordinates.
    m_hoopFit = -1;
    // The search compared only width and height, while the hoop's shape may still cut off
    // stitches. One size up is then taken, without testing again.
    if (!isFittingInHoop() && chosen < largest) {
        m_hoop->selectHoop(chosen + 1, true);
        centreInHoop(m_root);
    }
}

}  // namespace UICEby
