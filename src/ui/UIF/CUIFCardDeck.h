// A widget that holds cards (one widget each) and shows exactly one as its child: the card its
// page model selects. Selection modes: 0 by index (value − minimum; a popup-panel card shows
// over the card before it), 1 by card value (the card widget's step value), 2 by card value
// with the first card as fall-back, 3 proportional over the model's range (no card below it),
// and the screen definitions' mode 2, by card value with the last card as fall-back; every
// mode but 0 locks next and previous. Auto-paging moves on every period (kit ticks) and, while
// a card is shown, glides its children that have an id toward the places of the children with
// the same id on the next card. Cards own their widgets.
#pragma once

#include <memory>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/CUIFWidget.h"

namespace UIF {

class CUIFCardDeck : public CUIFWidget {
public:
    enum Mode : std::int32_t { kByIndex = 0, kByValue = 1, kByValueOrFirst = 2, kProportional = 3, kByValueOrLast = 4 };

    class CCardMotion {
    public:
        CCardMotion(PegThing* widget, std::int16_t dx, std::int16_t dy, std::int32_t steps)
            : m_steps(steps), m_home(widget->mReal), m_widget(widget), m_dx(dx), m_dy(dy)
        {
        }
        void step();
        // Counter 0 and the widget back home.
        void reset();
        void restart() { m_counter = 0; }
        PegThing* getWidget() const { return m_widget; }

    private:
        void moveTo(const PegRect& rect);

        std::int32_t m_counter = 0;
        std::int32_t m_steps;
        PegRect m_home;
        PegThing* m_widget;
        std::int16_t m_dx;
        std::int16_t m_dy;
    };

    class CCard {
    public:
        explicit CCard(CUIFWidget* widget) : m_widget(widget) {}
        ~CCard();
        CCard(const CCard&) = delete;
        CCard& operator=(const CCard&) = delete;

        // Builds the motions toward the next card once.
        void prepare(CCard* next, std::int32_t steps);
        bool isPrepared() const { return m_prepared; }
        std::vector<std::unique_ptr<CCardMotion>>& motions() { return m_motions; }
        CUIFWidget* getWidget() const { return m_widget; }

    private:
        bool m_prepared = false;
        std::vector<std::unique_ptr<CCardMotion>> m_motions;
        CUIFWidget* m_widget;
    };

    class CScrollItem : public IUIFActionCB {
    public:
        CScrollItem(CUIFCardDeck* deck, CUIFWidget* button, std::int32_t direction);
        void execute(PegThing* source) override;
        // The button's model is enabled where the deck can move that way.
        void updateState();
        void forgetDeck() { m_deck = nullptr; }
        CUIFWidget* getButton() const { return m_button; }

    private:
        std::int32_t m_direction;
        CUIFWidget* m_button;
        CUIFCardDeck* m_deck;
    };

    CUIFCardDeck(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style);
    CUIFCardDeck(int x, int y, int width, int height, CUIFValueModel* model, std::uint16_t id, std::uint16_t style);
    ~CUIFCardDeck() override;

    int Message(const PegMessage& mesg) override;
    PegThing* Remove(PegThing* what, bool draw = true) override;
    CUIFWidget* clone() override;
    CUIFPresentationModel* getPresentationModel() override { return m_model.get(); }
    std::int32_t getKind() override { return kCardDeck; }
    bool isVisible() override;
    void drawContent() override {}
    void drawFrame() override;
    // The selection.
    void onModelChanged() override;

    void addCard(CUIFWidget* widget);
    CUIFValueModel* getModel() const { return m_model.get(); }
    void setModel(CUIFValueModel* model);
    void setAutoCycle(std::int32_t ticks);
    void setAutoAdvance(std::int32_t ticks);
    void setPagingLocked(std::int32_t mode) { m_mode = mode; }
    // The selection mode as the screen definitions number it: 0, 1 and 3 as above, 2 by card
    // value with the last card as fall-back.
    void setSelectionMode(std::int32_t mode) { m_mode = mode == kByValueOrFirst ? kByValueOrLast : mode; }
    std::int32_t getSelectionMode() const { return m_mode == kByValueOrLast ? kByValueOrFirst : m_mode; }
    void setNextButton(CUIFWidget* button);
    void setPreviousButton(CUIFWidget* button);
    bool canGoNext();
    bool canGoPrevious();
    void next();
    void previous();
    void prepareCurrentCard();

    std::size_t getCardCount() const { return m_cards.size(); }
    CCard* getCard(std::size_t index) const { return m_cards[index].get(); }
    CCard* getCurrentCard() const { return m_current; }

private:
    void show(CCard* card, bool keepOld);
    void updateItems();
    void setItem(MMU::CRcPtr<CScrollItem>& slot, CUIFWidget* button, std::int32_t direction);

    std::int32_t m_period = 0;
    bool m_autoPaging = false;
    bool m_stopAtLast = false;
    std::int32_t m_mode = kByIndex;
    std::vector<std::unique_ptr<CCard>> m_cards;
    CCard* m_current = nullptr;
    MMU::CRcPtr<CScrollItem> m_nextItem;
    MMU::CRcPtr<CScrollItem> m_previousItem;
    // Replaced controls go on paging but are no longer updated; they forget the deck with it.
    std::vector<MMU::CRcPtr<CScrollItem>> m_replacedItems;
    MMU::CRcPtr<CUIFValueModel> m_model;
};

}  // namespace UIF
