// A window of a value model's range on a fixed set of entry buttons: entry i shows the value
// minimum + offset + i with the look of the model's item model for it, the button of the
// model's value is selected, a click on an entry sets its value, two scroll buttons move the
// window by the scroll step and a page text "page / pages" tells where it stands. While hidden
// the list only resets its offset; it refreshes when shown. With auto-build it makes its entry
// buttons itself, as a grid of clones of the first one.
#pragma once

#include <memory>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/CUIFWidget.h"

namespace UIF {

class CUIFActionButton;

class CUIFList : public CUIFWidget {
public:
    // Options: the scroll buttons stay visible (disabled) when nothing can be scrolled; the
    // window moves on by a step when the selected entry would sit on its last place.
    static constexpr std::uint32_t kOptionKeepScrollButtons = 1;
    static constexpr std::uint32_t kOptionSelectionNotLast = 2;
    static constexpr std::size_t kPageTextSize = 20;

    class CListItem : public IUIFActionCB {
    public:
        // Failed checks without a list or a button.
        CListItem(CUIFList* list, CUIFActionButton* button, std::int32_t index);
        void execute(PegThing* source) override;
        void refresh();
        CUIFActionButton* getButton() const { return m_button; }

    private:
        CUIFList* m_list;
        CUIFActionButton* m_button;
        std::int32_t m_index;
    };

    class CScrollItem : public IUIFActionCB {
    public:
        // Failed checks without a list or a button. Direction 0 forward, 1 back.
        CScrollItem(CUIFList* list, CUIFWidget* button, std::int32_t direction);
        void execute(PegThing* source) override;
        void update();

    private:
        CUIFList* m_list;
        CUIFWidget* m_button;
        std::int32_t m_direction;
    };

    CUIFList(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style);
    CUIFList(int x, int y, int width, int height, CUIFValueModel* model, std::uint16_t id, std::uint16_t style);
    ~CUIFList() override;

    int Message(const PegMessage& mesg) override;
    // A list of the same look without entries, model or scroll buttons.
    CUIFWidget* clone() override;
    CUIFPresentationModel* getPresentationModel() override { return m_model.get(); }
    std::int32_t getKind() override { return kList; }
    void onModelChanged() override;

    void setModel(CUIFValueModel* model);
    CUIFValueModel* getModel() const { return m_model.get(); }
    void addItem(CUIFActionButton* button);
    void setScrollDownButton(CUIFWidget* button);
    void setScrollUpButton(CUIFWidget* button);
    void setColumns(std::int32_t n) { m_scrollStep = n; }
    CUIFPresentationModel* getPageTextModel();
    const char* getPageText() const { return m_pageText ? m_pageText.get() : ""; }
    void setOption(std::uint32_t bits, bool on) { m_options = on ? (m_options | bits) : (m_options & ~bits); }
    bool hasOption(std::uint32_t bits) const { return ((m_options | s_globalOptions) & bits) != 0; }
    static void setGlobalOption(std::uint32_t bits, bool on) { s_globalOptions = on ? (s_globalOptions | bits) : (s_globalOptions & ~bits); }

    void setAutoBuild(bool on) { m_autoBuild = on; }
    void setHorizontalGap(std::int32_t gap) { m_horizontalGap = gap; }
    void setVerticalGap(std::int32_t gap) { m_verticalGap = gap; }
    void setFirstRowIndent(std::int32_t indent);
    void setLeftMargin(std::int32_t margin);
    void setTopMargin(std::int32_t margin);

    bool canScrollForward();
    bool canScrollBack();
    void scrollForward();
    void scrollBack();
    std::int32_t firstShownEntry();
    std::int32_t getEntryCount() const { return std::int32_t(m_entries.size()); }
    std::int32_t getOffset() const { return m_offset; }
    void refreshEntries();
    void updatePageText();
    void rebuildEntries();

private:
    CUIFList(const CUIFList& source) : CUIFWidget(source) {}
    std::int32_t minimum() const;
    std::int32_t maximum() const;
    void afterScroll();
    void updateScrollItems();
    void deleteEntries();

    std::int32_t m_horizontalGap = 0;
    bool m_autoBuild = false;
    bool m_refreshOnShow = true;
    std::int32_t m_offset = 0;
    std::int32_t m_scrollStep = 1;
    std::uint32_t m_options = 0;
    std::int32_t m_rows = -1;
    std::int32_t m_columns = -1;
    std::int32_t m_firstRowIndent = 0;
    std::unique_ptr<char[]> m_pageText;
    std::int32_t m_leftMargin = 0;
    std::int32_t m_topMargin = 0;
    std::int32_t m_verticalGap = 0;
    std::vector<MMU::CRcPtr<CListItem>> m_entries;
    MMU::CRcPtr<CUIFSimpleTextPresentationModel> m_pageTextModel;
    std::unique_ptr<CUIFWidget> m_template;
    MMU::CRcPtr<CScrollItem> m_forwardItem;
    MMU::CRcPtr<CScrollItem> m_backItem;
    MMU::CRcPtr<CUIFValueModel> m_model;

    static inline std::uint32_t s_globalOptions = 0;
};

}  // namespace UIF
