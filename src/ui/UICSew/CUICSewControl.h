// The sewing control in its least form, until issue J9 (the sewing control with its catalogs,
// selection and statecharts) replaces it: a thing of the sewing sub-application that keeps the
// active stitch category and the process-wide sewing layout values. activateStitchCategory
// makes the category the active one, once: a second call with the active category does
// nothing until the control is deinitialised. Nothing is selected or loaded yet.
//
// The layout values are the size of combination thumbnails (50 x 50, then three quarters of
// the display width by one ninth of its height once initThumbnailSizes has run, which it does
// once per process), the size of single-pattern thumbnails (0 x 0: none) and whether the
// stitch-regulation layout is on; the stitch-regulation sub-application sets them. Made with
// new; it ends itself when terminated. Window thread.
#pragma once

#include <cstdint>

#include "ui/UICI/IUIThing.h"

namespace OXF {
class OMThread;
}

namespace UICSew {

class CUICSewControl : public UICI::IUIThing {
public:
    static constexpr std::int32_t kNoCategory = 0;

    static inline bool kmtLayout = false;
    static inline std::int32_t combinationThumbnailWidth = 50;
    static inline std::int32_t combinationThumbnailHeight = 50;
    static inline std::int32_t stitchThumbnailWidth = 0;
    static inline std::int32_t stitchThumbnailHeight = 0;

    // Made without a thread; the argument is kept for the reactive control.
    explicit CUICSewControl(OXF::OMThread* thread);

    void activateStitchCategory(std::int32_t category, bool force);
    std::int32_t getStitchCategory() const { return m_stitchCategory; }
    bool isCategoryActivated() const { return m_categoryActivated; }

    // Forgets the active category.
    void deinitialize(UICI::CUIConfirmationTokenPtr token) override;
    // Terminates the children, then deletes the control.
    void terminate() override;

    // The combination thumbnail size from the display size, once per process.
    static void initThumbnailSizes();
    // For tests: the layout values as a fresh process has them.
    static void resetLayout();

private:
    bool m_categoryActivated = false;
    std::int32_t m_stitchCategory = kNoCategory;
    static inline bool s_thumbnailSizesSet = false;
};

}  // namespace UICSew
