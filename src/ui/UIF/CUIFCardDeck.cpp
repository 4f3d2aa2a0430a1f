/*
 * Shows one of a set of owned widgets as a child and pages between them through a value model.
 * Paging writes only to the model; onModelChanged then maps the value to a card, swaps the child
 * through show and updates the two buttons. With auto-paging, PM_SHOW starts a repeat timer that
 * turns pages and, if motions exist, a one-tick timer that steps those of the current card.
 * Motions are built once per card by prepareCurrentCard, which needs the deck visible. Internal
 * swaps use PegThing::Add and PegThing::Remove, because this class's own Remove can write to the
 * model.
 */
#include "ui/UIF/CUIFCardDeck.h"

#include <cmath>

#include "ui/UIF/CUIFPopupPanel.h"

namespace UIF {

namespace {

bool isPopup(const PegThing* thing)
{
    return CUIFWidget::isWidget(thing) && dynamic_cast<const CUIFPopupPanel*>(thing) != nullptr;
}

}  // namespace

// Motions

void CUIFCardDeck::CCardMotion::moveTo(const PegRect& rect)
{
    if (rect == m_widget->mReal) return;
    // Invalidated before and after the Resize, so that both the place left and the place taken are
    // repainted.
    CUIFWidget::invalidateRect(m_widget->mClip);
    m_widget->Resize(rect);
    CUIFWidget::invalidateRect(m_widget->mClip);
}

void CUIFCardDeck::CCardMotion::step()
{
    if (m_counter >= m_steps) m_counter = 0;
    // Keeps a period of 0 or less out of the divisions below.
    if (m_steps < 1) return;
    ++m_counter;
    // The offset is taken from home and not from the last place, so cut-off fractions do not add
    // up: m_dx 10 over 4 steps gives 2, 5, 7 and 10, after which the counter starts again.
    const int ox = int(float(m_dx) * float(m_counter) / float(m_steps));
    const int oy = int(float(m_dy) * float(m_counter) / float(m_steps));
    if (ox == 0 && oy == 0) return;
    moveTo(m_home.Shifted(ox, oy));
}

void CUIFCardDeck::CCardMotion::reset()
{
    m_counter = 0;
    if (m_home == m_widget->mReal) return;
    if (m_widget->StatusIs(PSF_VISIBLE)) {
        moveTo(m_home);
    } else {
        m_widget->Resize(m_home);
    }
}

// Cards

CUIFCardDeck::CCard::~CCard()
{
    // The motions hold raw pointers to children of the widget, so they go before it does.
    m_motions.clear();
    delete m_widget;
}

void CUIFCardDeck::CCard::prepare(CCard* next, std::int32_t steps)
{
    if (m_prepared) return;
    // Set before the checks, so a card without a usable next card is not tried again either.
    m_prepared = true;
    if (!next || next == this || !m_widget || !next->m_widget) return;
    // Places are compared relative to their cards. With this card at left 0 and the next at 100, a
    // child at 10 whose partner is at 130 gets shiftX -100 and dx 130 - 100 - 10 = 20.
    const int shiftX = m_widget->mReal.wLeft - next->m_widget->mReal.wLeft;
    const int shiftY = m_widget->mReal.wTop - next->m_widget->mReal.wTop;
    for (PegThing* child = m_widget->First(); child; child = child->Next()) {
        if (child->Id() == 0) continue;
        for (PegThing* other = next->m_widget->First(); other; other = other->Next()) {
            if (other->Id() != child->Id()) continue;
            const int dx = other->mReal.wLeft + shiftX - child->mReal.wLeft;
            const int dy = other->mReal.wTop + shiftY - child->mReal.wTop;
            m_motions.push_back(std::make_unique<CCardMotion>(child, std::int16_t(dx), std::int16_t(dy), steps));
            break;
        }
    }
}

// Scroll items

CUIFCardDeck::CScrollItem::CScrollItem(CUIFCardDeck* deck, CUIFWidget* button, std::int32_t direction)
    : m_direction(direction), m_button(button), m_deck(deck)
{
    button->addClickAction(this);
}

void CUIFCardDeck::CScrollItem::execute(PegThing*)
{
    // Null after forgetDeck; an item still held by its button then does nothing.
    if (!m_deck) return;
    if (m_direction == 1) {
        m_deck->previous();
    } else {
        m_deck->next();
    }
}

void CUIFCardDeck::CScrollItem::updateState()
{
    if (!m_deck || !m_deck->getModel()) return;
    CUIFPresentationModel* model = m_button->getPresentationModel();
    if (model) model->setEnabled(m_direction == 1 ? m_deck->canGoPrevious() : m_deck->canGoNext());
}

// The deck

CUIFCardDeck::CUIFCardDeck(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
    : CUIFCardDeck(x, y, width, height, new CUIFDefaultValueModel, id, style)
{
}

CUIFCardDeck::CUIFCardDeck(int x, int y, int width, int height, CUIFValueModel* model, std::uint16_t id, std::uint16_t style)
    : CUIFWidget(x, y, width, height, id, style)
{
    AddStatus(kStatusScreen);
    setModel(model);
}

CUIFCardDeck::~CUIFCardDeck()
{
    // Buttons can outlive the deck and still hold these items, so the items drop their deck
    // pointer first.
    for (auto* item : {&m_nextItem, &m_previousItem}) {
        if (!item->isNull()) (*item)->forgetDeck();
        *item = nullptr;
    }
    for (auto& item : m_replacedItems) item->forgetDeck();
    // A CCard deletes its widget, so the widget has to leave the child list before m_cards is
    // cleared.
    if (m_current) PegThing::Remove(m_current->getWidget(), false);
    m_current = nullptr;
    // Card widgets that are still children (a card under a popup) leave the tree first.
    for (auto& card : m_cards) {
        if (card->getWidget()->Parent() == this) PegThing::Remove(card->getWidget(), false);
    }
    m_cards.clear();
    // The model is reference-counted and may be shared, for instance with a clone, so it can live
    // on without this deck.
    if (!m_model.isNull()) m_model->detach(this);
}

CUIFWidget* CUIFCardDeck::clone()
{
    // The copy shares the model, so both decks follow one page value. Cards and buttons are not
    // copied: the new deck starts empty.
    auto* copy = new CUIFCardDeck(getPosition().x, getPosition().y, getWidth(), getHeight(), m_model.get(), Id(), Style());
    copy->m_period = m_period;
    copy->m_autoPaging = m_autoPaging;
    copy->m_stopAtLast = m_stopAtLast;
    copy->m_mode = m_mode;
    return copy;
}

void CUIFCardDeck::setModel(CUIFValueModel* model)
{
    bind(m_model, model);
}

void CUIFCardDeck::addCard(CUIFWidget* widget)
{
    if (!widget) return;
    // Ownership passes to the deck, so a widget may be added only once. The selection runs again
    // because the new card may be the one the value asks for.
    m_cards.push_back(std::make_unique<CCard>(widget));
    onModelChanged();
}

void CUIFCardDeck::setAutoCycle(std::int32_t ticks)
{
    m_autoPaging = true;
    m_stopAtLast = false;
    // Only stored here: PM_SHOW hands the period to the timer, so a change on a shown deck waits
    // for the next show.
    m_period = ticks;
}

void CUIFCardDeck::setAutoAdvance(std::int32_t ticks)
{
    m_autoPaging = true;
    m_stopAtLast = true;
    m_period = ticks;
}

void CUIFCardDeck::setItem(MMU::CRcPtr<CScrollItem>& slot, CUIFWidget* button, std::int32_t direction)
{
    if (!slot.isNull()) {
        // The same button again pages once per click.
        if (slot->getButton() == button) {
            slot->forgetDeck();
        } else {
            // Kept within reach so that the destructor can still make it forget the deck.
            m_replacedItems.push_back(slot);
        }
    }
    slot = nullptr;
    if (!button) return;
    slot = new CScrollItem(this, button, direction);
    slot->updateState();
}

void CUIFCardDeck::setNextButton(CUIFWidget* button)
{
    setItem(m_nextItem, button, 0);
}

void CUIFCardDeck::setPreviousButton(CUIFWidget* button)
{
    setItem(m_previousItem, button, 1);
}

bool CUIFCardDeck::canGoNext()
{
    // The limits are the model's and not the number of cards, so the model's range has to be set
    // to fit them.
    return !m_model.isNull() && m_mode == kByIndex && m_model->getMax() > m_model->getValue();
}

bool CUIFCardDeck::canGoPrevious()
{
    return !m_model.isNull() && m_mode == kByIndex && m_model->getMin() < m_model->getValue();
}

void CUIFCardDeck::next()
{
    if (canGoNext()) m_model->setValue(m_model->getValue() + 1);
}

void CUIFCardDeck::previous()
{
    if (canGoPrevious()) m_model->setValue(m_model->getValue() - 1);
}

void CUIFCardDeck::updateItems()
{
    if (!m_nextItem.isNull()) m_nextItem->updateState();
    if (!m_previousItem.isNull()) m_previousItem->updateState();
}

bool CUIFCardDeck::isVisible()
{
    // A deck without a current card, or with an empty one, counts as invisible; onModelChanged
    // relies on this to drop such a card.
    return CUIFWidget::isVisible() && m_current && !m_current->getWidget()->isEmpty();
}

void CUIFCardDeck::drawFrame()
{
    // A card with a fill paints its own background, so the deck's frame is needed only without
    // one.
    if (!m_current || m_current->getWidget()->hasNoFill()) CUIFWidget::drawFrame();
}

void CUIFCardDeck::show(CCard* card, bool keepOld)
{
    if (card == m_current) return;
    // With keepOld the previous card stays a child, so that a popup card appears over it.
    if (m_current && !keepOld) PegThing::Remove(m_current->getWidget(), false);
    PegThing::Add(card->getWidget(), false);
    m_current = card;
}

void CUIFCardDeck::onModelChanged()
{
    if (!m_model.isNull()) {
        const float value = m_model->getValue();
        const float minimum = m_model->getMin();
        const std::size_t count = m_cards.size();
        bool matched = false;
        if (m_mode == kByIndex) {
            // Values past the last card are held at it: with minimum 1, three cards and value 7, v
            // is min(7, 1 + 3 - 1) = 3, the third card.
            const float v = count ? std::min(value, minimum + float(count) - 1) : value;
            float j = minimum;
            for (auto& card : m_cards) {
                // An exact comparison, so a fractional step such as 1.5 from minimum 1, or a value
                // below the minimum, selects nothing.
                if (j == v) {
                    show(card.get(), isPopup(card->getWidget()));
                    matched = true;
                    break;
                }
                j += 1;
            }
        } else if (m_mode == kProportional) {
            // A value below the range (or not a number) picks no card.
            const float range = m_model->getMax() - minimum;
            // Splits the range into equal shares: four cards over 0 to 100 with value 60 give
            // trunc(2.4) = 2, the third card. Value 100 gives 4 and is held at 3 below. An empty
            // range selects the first card.
            double position = range > 0 ? std::trunc(double(count) * (value - minimum) / range) : 0.0;
            if (count && position >= 0.0) {
                if (position >= double(count)) position = double(count) - 1;
                show(m_cards[std::size_t(position)].get(), false);
                matched = true;
            }
        } else {
            for (auto& card : m_cards) {
                if (card->getWidget()->getStep() == value) {
                    show(card.get(), false);
                    matched = true;
                    break;
                }
            }
            if (!matched && (m_mode == kByValueOrFirst || m_mode == kByValueOrLast) && count) {
                show((m_mode == kByValueOrFirst ? m_cards.front() : m_cards.back()).get(), false);
                matched = true;
            }
        }
        // The card is dropped when deck or card is not visible, or when nothing matched in a mode
        // without fall-back. Clearing m_current matters: show returns early for the current card,
        // so the same card could not come back otherwise.
        if (m_current && (!isVisible() || (!matched && (m_mode == kByIndex || m_mode == kByValue || m_mode == kProportional)))) {
            PegThing::Remove(m_current->getWidget(), false);
            m_current = nullptr;
        }
        updateItems();
    }
    CUIFWidget::onModelChanged();
}

PegThing* CUIFCardDeck::Remove(PegThing* what, bool draw)
{
    PegThing* removed = CUIFWidget::Remove(what, draw);
    // When a popup card closes, the page value follows the card that is now the first child: with
    // minimum 0 and the second card there, the model is set to 1. Removing the deck itself or an
    // ordinary card leaves the model alone.
    if (removed && removed != this && isPopup(removed) && !m_model.isNull() && First()) {
        for (std::size_t i = 0; i < m_cards.size(); ++i) {
            if (m_cards[i]->getWidget() != First()) continue;
            m_model->setValue(std::trunc(m_model->getMin()) + float(i));
            break;
        }
    }
    return removed;
}

void CUIFCardDeck::prepareCurrentCard()
{
    if (!m_current || !m_autoPaging || !StatusIs(PSF_VISIBLE) || m_current->isPrepared()) return;
    CCard* nextCard = nullptr;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        if (m_cards[i].get() != m_current) continue;
        if (i + 1 < m_cards.size()) {
            // After the last card, cycling glides toward the first one. When stopping at the last,
            // nextCard stays null and prepare builds nothing.
            nextCard = m_cards[i + 1].get();
        } else if (!m_stopAtLast) {
            nextCard = m_cards.front().get();
        }
        break;
    }
    // The period doubles as the number of steps: the motion timer fires on each tick, so a full
    // glide takes one page period.
    m_current->prepare(nextCard, m_period);
}

int CUIFCardDeck::Message(const PegMessage& mesg)
{
    if (m_model.isNull()) return CUIFWidget::Message(mesg);
    switch (mesg.wType) {
    case PM_SHOW: {
        const int result = CUIFWidget::Message(mesg);
        if (!m_autoPaging) return result;
        SetTimer(kTimerRepeat, m_period, m_period);
        bool anyMotion = false;
        // Children go back home before the deck starts paging, since hiding may have caught them
        // in mid-glide.
        for (auto& card : m_cards) {
            for (auto& motion : card->motions()) motion->reset();
        }
        // Cycling begins again at the first page on each show; stopping at the last carries on
        // from the model's present value.
        if (!m_stopAtLast) m_model->setValue(m_model->getMin());
        prepareCurrentCard();
        for (auto& card : m_cards) anyMotion = anyMotion || !card->motions().empty();
        if (anyMotion) SetTimer(kTimerMotion, 1, 1);
        return result;
    }
    case PM_HIDE: {
        const int result = CUIFWidget::Message(mesg);
        if (m_autoPaging) {
            KillTimer(kTimerRepeat);
            KillTimer(kTimerMotion);
        }
        return result;
    }
    case PM_POINTER_MOVE: {
        const int result = CUIFWidget::Message(mesg);
        if (m_current) m_current->getWidget()->Message(mesg);
        return result;
    }
    case PM_TIMER:
        if (mesg.lData == kTimerRepeat && m_autoPaging) {
            if (m_stopAtLast) {
                if (canGoNext()) {
                    next();
                    prepareCurrentCard();
                } else {
                    KillTimer(kTimerRepeat);
                    KillTimer(kTimerMotion);
                }
            } else if (canGoNext()) {
                next();
                if (canGoNext()) prepareCurrentCard();
            } else {
                m_model->setValue(m_model->getMin());
                prepareCurrentCard();
            }
            // Read again after paging, because the model change may have put another card here or
            // none. The restart lines the glide up with the new period.
            if (m_current) {
                for (auto& motion : m_current->motions()) motion->restart();
            }
            return 0;
        }
        if (mesg.lData == kTimerMotion && m_autoPaging) {
            if (m_current) {
                for (auto& motion : m_current->motions()) motion->step();
            }
            return 0;
        }
        break;
    default:
        break;
    }
    return CUIFWidget::Message(mesg);
}

}  // namespace UIF
