/*
 * Collects page rows as nodes whose id and attribute texts the list owns.
 */
#include "ui/UICZorva/screens/ScreenRows.h"

namespace UICZorva::screens {

const char* CScreenRows::keep(const std::string& text)
{
    if (text.empty()) return "";
    // A deque leaves its elements in place as it grows, so earlier pointers stay valid.
    return m_texts.emplace_back(text).c_str();
}

void CScreenRows::add(int depth, const std::string& id, const char* kind, int x, int y, int w, int h, const std::string& attrs)
{
    m_nodes.push_back({std::int8_t(depth), keep(id), kind, std::int16_t(x), std::int16_t(y), std::int16_t(w), std::int16_t(h), keep(attrs)});
}

}  // namespace UICZorva::screens
