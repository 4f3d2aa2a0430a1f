/*
 * Shows part of a value model's whole-number range on a row of buttons: button i stands for entry
 * minimum + m_offset + i, and a tap writes that number back as the model's value. Scrolling and
 * model changes both move m_offset, then refresh the buttons, the scroll buttons and the page
 * text. With m_autoBuild set, the buttons are instead cloned from the first one added, one per
 * entry, and laid out as a grid that resizes the parent. A change that arrives while the list is
 * hidden is put off until PM_SHOW.
 */
#include "ui/UIF/CUIFList.h"

#include <cmath>
#include <cstdio>

#include "framework/TCSI/Assertion.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFDerivedValueModels.h"

namespace UIF {

// Entries

CUIFList::CListItem::CListItem(CUIFList* list, CUIFActionButton* button, std::int32_t index)
    : m_list(list), m_button(button), m_index(index)
{
    QEL_ASSERT(list != nullptr);
    QEL_ASSERT(button != nullptr);
    button->addClickAction(this);
}

void CUIFList::CListItem::execute(PegThing*)
{
    CUIFValueModel* model = m_list->getModel();
    // refresh() unbinds a button that has no entry, so a tap on it must not write a value.
    if (!model || !m_button->getPresentationModel()) return;
    const std::int32_t v = m_list->firstShownEntry() + m_index;
    if (v >= m_list->minimum() && v <= m_list->maximum()) model->setValue(float(v));
}

void CUIFList::CListItem::refresh()
{
    CUIFValueModel* model = m_list->getModel();
    if (!model) return;
    const std::int32_t v = m_list->firstShownEntry() + m_index;
    CUIFPresentationModel* entry = nullptr;
    const bool inRange = v >= m_list->minimum() && v <= m_list->maximum();
    // With entries 0 to 11 and five buttons at offset 10, the last three buttons get null. An
    // entry in range for which the model has no item model gets a default one, so its button is
    // still bound.
    if (inRange) {
        entry = model->getItemModel(float(v));
        if (!entry) entry = new CUIFDefaultPresentationModel;
    }
    // The entry model is held while the button and its card decks are bound to it.
    MMU::CRcPtr<CUIFPresentationModel> held(entry);
    m_button->setModel(entry);
    for (PegThing* child = m_button->First(); child; child = child->Next()) {
        // Children may be plain things; both tests must pass before the cast to a deck is valid.
        if (!isWidget(child) || static_cast<CUIFWidget*>(child)->getKind() != kCardDeck) continue;
        auto* deck = static_cast<CUIFCardDeck*>(child);
        if (!entry) {
            deck->setModel(nullptr);
        } else if (auto* value = dynamic_cast<CUIFValueModel*>(entry)) {
            deck->setModel(value);
        } else {
            deck->setModel(new CUIFSelectedValueModel(entry, 0));
        }
    }
    if (entry) {
        entry->setVisible(true);
        // Exact comparison: a value of 3 selects entry 3, while 3.5 selects none.
        entry->setSelected(float(v) == model->getValue());
    }
}

CUIFList::CScrollItem::CScrollItem(CUIFList* list, CUIFWidget* button, std::int32_t direction)
    : m_list(list), m_button(button), m_direction(direction)
{
    QEL_ASSERT(list != nullptr);
    QEL_ASSERT(button != nullptr);
    button->addClickAction(this);
}

void CUIFList::CScrollItem::execute(PegThing*)
{
    if (m_direction == 0) {
        m_list->scrollForward();
    } else {
        m_list->scrollBack();
    }
}

void CUIFList::CScrollItem::update()
{
    CUIFPresentationModel* model = m_button->getPresentationModel();
    if (!m_list->getModel() || !model) return;
    const bool forward = m_list->canScrollForward();
    const bool back = m_list->canScrollBack();
    // If either direction can move, both buttons stay visible and the exhausted one is disabled;
    // on the first page of several, back is disabled. Both hide only when neither can move and the
    // option is off.
    if (forward || back || m_list->hasOption(kOptionKeepScrollButtons)) {
        model->setVisible(true);
        model->setEnabled(m_direction == 0 ? forward : back);
    } else {
        model->setVisible(false);
    }
}

// The list

CUIFList::CUIFList(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
    : CUIFList(x, y, width, height, new CUIFDefaultValueModel, id, style)
{
}

CUIFList::CUIFList(int x, int y, int width, int height, CUIFValueModel* model, std::uint16_t id, std::uint16_t style)
    : CUIFWidget(x, y, width, height, id, style)
{
    AddStatus(kStatusScreen);
    setModel(model);
}

CUIFList::~CUIFList()
{
    m_forwardItem = nullptr;
    m_backItem = nullptr;
    m_pageTextModel = nullptr;
    m_entries.clear();
    m_template.reset();
    if (!m_model.isNull()) m_model->detach(this);
}

CUIFWidget* CUIFList::clone()
{
    return new CUIFList(*this);
}

void CUIFList::setModel(CUIFValueModel* model)
{
    bind(m_model, model);
}

void CUIFList::addItem(CUIFActionButton* button)
{
    if (!button) return;
    // The first button added becomes the pattern for rebuildEntries(); the copy outlives
    // deleteEntries().
    if (!m_template) m_template.reset(button->clone());
    m_entries.emplace_back(new CListItem(this, button, getEntryCount()));
    Add(button, false);
}

void CUIFList::setScrollDownButton(CUIFWidget* button)
{
    m_forwardItem = button ? new CScrollItem(this, button, 0) : nullptr;
}

void CUIFList::setScrollUpButton(CUIFWidget* button)
{
    m_backItem = button ? new CScrollItem(this, button, 1) : nullptr;
}

CUIFPresentationModel* CUIFList::getPageTextModel()
{
    // The text is written first so that the buffer exists when the model takes its pointer. The
    // buffer is allocated once, so later updates rewrite it in place and notify.
    if (m_pageTextModel.isNull()) {
        updatePageText();
        m_pageTextModel = new CUIFSimpleTextPresentationModel(m_pageText.get(), false);
    }
    return m_pageTextModel.get();
}

void CUIFList::setFirstRowIndent(std::int32_t indent)
{
    QEL_ASSERT(indent >= 0);
    m_firstRowIndent = indent;
}

void CUIFList::setLeftMargin(std::int32_t margin)
{
    QEL_ASSERT(margin >= 0);
    m_leftMargin = margin;
}

void CUIFList::setTopMargin(std::int32_t margin)
{
    QEL_ASSERT(margin >= 0);
    m_topMargin = margin;
}

std::int32_t CUIFList::minimum() const
{
    return m_model.isNull() ? 0 : std::int32_t(m_model->getMin());
}

std::int32_t CUIFList::maximum() const
{
    // Without a model the range is 0 to -1, which is empty, so the range tests fail without a
    // special case.
    return m_model.isNull() ? -1 : std::int32_t(m_model->getMax());
}

std::int32_t CUIFList::firstShownEntry()
{
    return minimum() + m_offset;
}

bool CUIFList::canScrollForward()
{
    return !m_model.isNull() && maximum() >= firstShownEntry() + getEntryCount();
}

bool CUIFList::canScrollBack()
{
    return !m_model.isNull() && minimum() < firstShownEntry();
}

// Scrolling leaves the model's value alone, so the selected entry may go out of view; the next
// model change brings the window back to it.
void CUIFList::afterScroll()
{
    refreshEntries();
    updateScrollItems();
    if (!m_pageTextModel.isNull()) updatePageText();
}

void CUIFList::scrollForward()
{
    if (!canScrollForward()) return;
    m_offset += m_scrollStep;
    afterScroll();
}

void CUIFList::scrollBack()
{
    if (!canScrollBack()) return;
    m_offset -= m_scrollStep;
    // A step larger than the remaining distance stops at the first entry: offset 3 with step 5
    // gives -2, then 0.
    if (firstShownEntry() < minimum()) m_offset = 0;
    afterScroll();
}

void CUIFList::refreshEntries()
{
    // Entries may be rebuilt by what a refresh sets off: walk a copy.
    const auto entries = m_entries;
    for (const auto& entry : entries) entry->refresh();
}

void CUIFList::updateScrollItems()
{
    if (!m_forwardItem.isNull()) m_forwardItem->update();
    if (!m_backItem.isNull()) m_backItem->update();
}

void CUIFList::updatePageText()
{
    if (!m_pageText) m_pageText = std::make_unique<char[]>(kPageTextSize);
    const std::int32_t count = getEntryCount();
    if (!m_model.isNull() && count > 0) {
        // Rounds up: entries 0 to 9 on four buttons give 13 / 4 = 3 pages, and offset 4 gives page
        // 8 / 4 = 2.
        const std::int32_t pages = (maximum() + count - minimum()) / count;
        const std::int32_t page = (count + m_offset) / count;
        std::snprintf(m_pageText.get(), kPageTextSize, "%d / %d", int(page), int(pages));
    } else {
        m_pageText[0] = '\0';
    }
    if (!m_pageTextModel.isNull()) m_pageTextModel->notifyAll();
}

void CUIFList::onModelChanged()
{
    if (!StatusIs(PSF_VISIBLE)) {
        m_refreshOnShow = true;
        m_offset = 0;
        return;
    }
    m_refreshOnShow = false;
    CUIFWidget::onModelChanged();
    // Must precede the window arithmetic, which uses the number of buttons the rebuild leaves.
    if (m_autoBuild) rebuildEntries();
    if (!m_model.isNull()) {
        const std::int32_t count = getEntryCount();
        if (maximum() < firstShownEntry()) m_offset = 0;
        if (!m_autoBuild) QEL_ASSERT(count >= m_scrollStep);
        const float rawValue = m_model->getValue();
        // Converting a NaN or a float too large for the integer type is undefined, so such values
        // become minimum() - 1, which fails the range test below and leaves the window where it
        // is.
        const std::int32_t value = std::isfinite(rawValue) && std::fabs(rawValue) < 2e9f ? std::int32_t(rawValue) : minimum() - 1;
        if (m_scrollStep > 0 && count > 0 && value >= minimum() && value <= maximum()) {
            if (count < m_scrollStep) {
                // A window narrower than its step cannot follow the value step by step.
                m_offset = (value - minimum()) / m_scrollStep * m_scrollStep;
            } else {
                while (value < firstShownEntry()) m_offset -= m_scrollStep;
                while (value > firstShownEntry() + count - 1) m_offset += m_scrollStep;
            }
            // Keeps a following entry in view: with five buttons and step 1, value 4 at offset 0
            // moves the window to offset 1.
            if (hasOption(kOptionSelectionNotLast) && value == firstShownEntry() + count - 1) m_offset += m_scrollStep;
        }
    }
    refreshEntries();
    updateScrollItems();
    if (!m_pageTextModel.isNull()) updatePageText();
}

int CUIFList::Message(const PegMessage& mesg)
{
    const int result = CUIFWidget::Message(mesg);
    if (mesg.wType != PM_SHOW) return result;
    if (m_refreshOnShow) {
        // Runs after the base class has handled PM_SHOW, because onModelChanged() defers again
        // while PSF_VISIBLE is not set.
        onModelChanged();
    } else {
        refreshEntries();
    }
    if (m_autoBuild && Parent() && !m_model.isNull() && m_model->getValue() >= 0 && m_template && m_columns > 0) {
        // Scrolls the parent to the selected row: value 7 in three columns is row 2, so height 40
        // and gap 5 give 90.
        const std::int32_t row = std::int32_t(m_model->getValue()) / m_columns;
        PegMessage scroll(PM_SCROLL, Parent());
        scroll.pSource = this;
        scroll.lData = (m_template->getHeight() + m_verticalGap) * row;
        Parent()->Message(scroll);
    }
    return result;
}

void CUIFList::deleteEntries()
{
    for (const auto& entry : m_entries) delete entry->getButton();
    m_entries.clear();
}

void CUIFList::rebuildEntries()
{
    PegThing* parent = Parent();
    if (!parent || m_model.isNull() || !m_template) return;
    PegThing* grand = parent->Parent();
    PegRect p = parent->mReal;
    const std::int32_t n = maximum() + 1;
    const std::int32_t tw = std::max(1, m_template->getWidth());
    const std::int32_t th = m_template->getHeight();
    // An unchanged count keeps the existing buttons and layout; refreshEntries() then rebinds
    // them.
    if (n > 0 && n != getEntryCount()) {
        deleteEntries();
        std::int32_t columns = std::max<std::int32_t>(1, (p.Width() - m_leftMargin) / tw);
        // The division above ignores gaps. Width 320 with buttons of 100 and gap 15 gives 3
        // columns, but the 20 left over cannot hold two gaps, so 2 remain.
        if (m_horizontalGap > 0 && columns > 1 && (p.Width() - tw * columns) < (columns - 1) * m_horizontalGap) --columns;
        // A negative gap overlaps the buttons, so one more may fit: width 350, buttons of 100 and
        // gap -20 fit four, as 4 * 100 - 3 * 20 = 340.
        if (m_horizontalGap < 0 && (p.Width() - m_leftMargin) >= columns * m_horizontalGap + (columns + 1) * tw) ++columns;
        m_columns = columns;
        const std::int32_t firstRow = m_firstRowIndent > 0 ? std::max<std::int32_t>(0, (p.Width() - m_firstRowIndent) / tw) : columns;
        // The indent leaves leading cells of the first row empty. With three columns and room for
        // two buttons beside the indent, skip is 1: entry 0 goes to column 1 and entry 2 starts
        // the second row.
        const std::int32_t skip = std::max<std::int32_t>(0, columns - firstRow);
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t c = (i + skip) % columns;
            const std::int32_t r = (i + skip) / columns;
            // Set on the template before cloning, so that each clone starts at its own cell.
            m_template->setPosition(PegPoint{std::int16_t((tw + m_horizontalGap) * c + m_leftMargin),
                                             std::int16_t((th + m_verticalGap) * r + m_topMargin)});
            addItem(static_cast<CUIFActionButton*>(m_template->clone()));
        }
        // Ten entries in four columns with three in the first row: 7 / 4 + 1 = 2, and the
        // remainder adds a third row.
        std::int32_t rows = skip == 0 ? n / columns : (n - firstRow) / columns + 1;
        if ((skip == 0 ? n : n - firstRow) % columns != 0) ++rows;
        m_rows = rows;
        p.wBottom = std::int16_t(p.wTop + m_topMargin + rows * (th + m_verticalGap) - 1);
        // A grid shorter than the grandparent is stretched to its height, measured from the list's
        // top.
        if (grand && grand->mReal.Height() >= p.Height()) p.wBottom = std::int16_t(mReal.wTop + grand->mReal.Height() - 1);
    } else if (n <= 0 && grand) {
        p.wBottom = std::int16_t(mReal.wTop + grand->mReal.Height() - 1);
        deleteEntries();
    } else {
        return;
    }
    PegMessage size(PM_SIZE, parent);
    size.Rect = p;
    parent->Message(size);
    // The parent is sized first, and mReal is read only afterwards, since that message may have
    // moved the list.
    PegMessage own(PM_SIZE, this);
    own.Rect = mReal;
    own.Rect.wBottom = std::int16_t(mReal.wTop + p.Height() - 1);
    Message(own);
}

}  // namespace UIF
