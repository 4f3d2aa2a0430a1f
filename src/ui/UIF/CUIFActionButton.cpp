/*
 * Ties an action button to its presentation model: the constructors bind it, by default to a new
 * default model, and the destructor unbinds it.
 */
#include "ui/UIF/CUIFActionButton.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"

namespace UIF {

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
    // The copy binds to the same model as its source, so a clone and its original share one state.
    setModel(source.m_model.get());
}

CUIFActionButton::~CUIFActionButton()
{
    unbind(m_model);
}

QEL_DEFINE_KEPT_PAGED_POOL(CUIFActionButton);

}  // namespace UIF
