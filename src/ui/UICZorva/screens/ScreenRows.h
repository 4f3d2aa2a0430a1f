// The rows of a page made by code: where rows repeat a shape (a key of a keyboard, a slider, a
// breadcrumb step), a function adds them to a row list with the parts that differ, and the page
// that uses it is a function too. The list keeps the texts it was given, so the rows stay valid
// while the list lives; a page's list is made once and kept for the program's life:
//
//     void addSlider(CScreenRows& rows, int depth, const std::string& id, const std::string& model)
//     {
//         rows.add(depth, id + ".bar", "barGraph", 20, 21, 190, 3, "model=" + model + " look=valueBar marker=1");
//         ...
//     }
//     void makeModePage(CScreenRows& rows)
//     {
//         rows.add(0, "mode1", "panel", 0, 0, 300, 272, "status look=modePanel(PANELSEWINGAPPTAB2)");
//         addSlider(rows, 1, "m1.spiSlider", "profileParam(646)");
//     }
//     std::span<const Node> modePage() { return madeRows<&makeModePage>(); }
//
// The rows are those of ScreenDescription.h, depths counted as the segment they go into says.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <vector>

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

class CScreenRows {
public:
    CScreenRows() = default;
    CScreenRows(const CScreenRows&) = delete;
    CScreenRows& operator=(const CScreenRows&) = delete;

    // One row; the id "" for none.
    void add(int depth, const std::string& id, const char* kind, int x, int y, int w, int h, const std::string& attrs);

    std::span<const Node> nodes() const { return m_nodes; }

private:
    const char* keep(const std::string& text);

    std::deque<std::string> m_texts;
    std::vector<Node> m_nodes;
};

// The rows the function adds, made on the first call and kept for the program's life.
template <void (*Make)(CScreenRows&)>
std::span<const Node> madeRows()
{
    static const CScreenRows* rows = [] {
        auto* made = new CScreenRows;
        Make(*made);
        return made;
    }();
    return rows->nodes();
}

}  // namespace UICZorva::screens
