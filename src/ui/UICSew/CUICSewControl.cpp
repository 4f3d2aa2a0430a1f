#include "ui/UICSew/CUICSewControl.h"

#include "ui/UUII/IUUIWindowManager.h"

namespace UICSew {

CUICSewControl::CUICSewControl(OXF::OMThread*) {}

void CUICSewControl::activateStitchCategory(std::int32_t category, bool)
{
    if (m_categoryActivated && category == m_stitchCategory) return;
    m_categoryActivated = true;
    m_stitchCategory = category;
}

void CUICSewControl::deinitialize(UICI::CUIConfirmationTokenPtr token)
{
    m_categoryActivated = false;
    m_stitchCategory = kNoCategory;
    IUIThing::deinitialize(std::move(token));
}

void CUICSewControl::terminate()
{
    IUIThing::terminate();
    delete this;
}

void CUICSewControl::initThumbnailSizes()
{
    if (s_thumbnailSizesSet) return;
    s_thumbnailSizesSet = true;
    combinationThumbnailWidth = UUII::IUUIWindowManager::displayWidth.load() * 3 / 4;
    combinationThumbnailHeight = UUII::IUUIWindowManager::displayHeight.load() / 9;
}

void CUICSewControl::resetLayout()
{
    s_thumbnailSizesSet = false;
    kmtLayout = false;
    combinationThumbnailWidth = 50;
    combinationThumbnailHeight = 50;
    stitchThumbnailWidth = 0;
    stitchThumbnailHeight = 0;
}

}  // namespace UICSew
