#include "ui/UIF/CUIFActionButton.h"

#include "framework/MMU/CPagedPool.h"
#include "framework/TCSI/Assertion.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"

namespace UIF {

namespace {

MMU::CPagedPool& pool()
{
    static auto* p = new MMU::CPagedPool(sizeof(CUIFActionButton));
    return *p;
}

}  // namespace

CUIFActionButton::CUIFActionButton(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
    : CUIFActionButton(x, y, width, height, new CUIFDefaultPresentationModel, id, style)
{
}

CUIFActionButton::CUIFActionButton(int x, int y, int width, int height, CUIFPresentationModel* model, std::uint16_t id,
                                   std::uint16_t style)
    : CUIFButton(x, y, width, height, id, style)
{
    setModel(model);
}

CUIFActionButton::CUIFActionButton(const CUIFActionButton& source) : CUIFButton(source)
{
    setModel(source.m_model.get());
}

CUIFActionButton::~CUIFActionButton()
{
    unbind(m_model);
}

void* CUIFActionButton::operator new(std::size_t size)
{
    QEL_ASSERT(size == sizeof(CUIFActionButton));
    return pool().allocate();
}

void CUIFActionButton::operator delete(void* block)
{
    pool().free(block);
}

}  // namespace UIF
