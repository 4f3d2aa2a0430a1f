/*
 * Holds either a borrowed pointer or a heap copy of a text, and frees only the copy.
 */
#include "ui/UIF/CUIFSimpleTextProvider.h"

#include <cstring>

namespace UIF {

CUIFSimpleTextProvider::CUIFSimpleTextProvider(const char* text, bool copy)
{
    if (!copy) {
        m_text = text;
        return;
    }
    if (!text || *text == '\0') return;
    const std::size_t length = std::strlen(text);
    char* own = new char[length + 1];
    std::memcpy(own, text, length + 1);
    m_text = own;
    // Set only once the array exists, so that a null or empty text leaves the destructor nothing
    // to free.
    m_ownCopy = true;
}

CUIFSimpleTextProvider::~CUIFSimpleTextProvider()
{
    if (m_ownCopy) delete[] m_text;
}

CUIFSimpleTextPresentationModel::CUIFSimpleTextPresentationModel(const char* text, bool copy)
    : m_provider(new CUIFSimpleTextProvider(text, copy))
{
}

}  // namespace UIF
