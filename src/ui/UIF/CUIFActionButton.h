// A button bound to a presentation model (its own default model when made without one): the
// buttons that switch pages, send machine functions or open windows. Action buttons come from
// a pool of their own, which takes exactly their size.
#pragma once

#include <cstddef>

#include "framework/MMU/PagedClassPool.h"
#include "ui/UIF/CUIFButton.h"
#include "ui/UIF/CUIFPresentationModel.h"

namespace UIF {

class CUIFActionButton : public CUIFButton {
public:
    CUIFActionButton(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style);
    CUIFActionButton(int x, int y, int width, int height, CUIFPresentationModel* model, std::uint16_t id, std::uint16_t style);
    CUIFActionButton(const CUIFActionButton& source);
    ~CUIFActionButton() override;

    QEL_DECLARE_PAGED_POOL(CUIFActionButton);

    void setModel(CUIFPresentationModel* model) { bind(m_model, model); }
    CUIFPresentationModel* getModel() const { return m_model.get(); }
    CUIFPresentationModel* getPresentationModel() override { return m_model.get(); }
    std::int32_t getKind() override { return kActionButton; }
    CUIFWidget* clone() override { return new CUIFActionButton(*this); }

private:
    MMU::CRcPtr<CUIFPresentationModel> m_model;
};

}  // namespace UIF
