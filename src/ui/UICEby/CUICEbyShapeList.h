// The shape list of the shaper: a value model over the members of an archive that match a
// pattern ("*.exp" of "eby_shapes.zip"), read once at construction. Its value is the index of
// the chosen shape (-1 for none); each entry is a CFile that names the member, gives its
// archive path and shows the member's "normal" or, while selected, "pressed" picture.
//
//     auto* shapes = new CUICEbyShaper::CUIModelShapes("eby_shapes.zip", "*.exp");
//     shapes->setValue(0);
//     CUICEbyShaper::CUIModelShapes::CFile* file = shapes->getSelectedFile();
//     file->getPath();                               // "eby_shapes.zip|star.exp"
//
// Member names come from outside: one with "|" (which would split the path) or without a "."
// is left out with an Error line. Display thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICEby/CUICEbyShaper.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICEby {

class CUICEbyShaper::CUIModelShapes : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    class CFile : public UIF::CUIFDefaultPresentationModel {
    public:
        CFile(std::string path, std::string name);
        const std::string& getName() const { return m_name; }
        const std::string& getPath() const { return m_path; }
        // The archive path of a picture: the path up to its last "." and the suffix; empty
        // without a ".".
        std::string picturePath(const char* suffix) const;
        // The pressed picture while selected, else the normal one; either may be none.
        UIF::IUIFBitmapProvider* getBitmapProvider() override;

    private:
        UIF::IUIFBitmapProvider* picture(MMU::CRcPtr<UIF::IUIFBitmapProvider>& cache, const char* suffix);

        std::string m_name;
        std::string m_path;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> m_normal;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> m_pressed;
    };

    CUIModelShapes(std::string archiveName, std::string filter);
    ~CUIModelShapes() override;

    float getValue() override { return static_cast<float>(m_selectedIndex); }
    // Notifies every time, also for the index it has.
    void setValue(float value) override;
    float getMax() override { return static_cast<float>(count()) - 1.0F; }
    float getMin() override { return 0.0F; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    CFile* getSelectedFile() const;
    std::int32_t count() const { return static_cast<std::int32_t>(m_files.size()); }
    void onModelChanged() override { notifyAll(); }

private:
    void fill();
    void clear();

    std::string m_archiveName;
    std::string m_filter;
    std::int32_t m_selectedIndex = -1;
    std::vector<MMU::CRcPtr<CFile>> m_files;
};

}  // namespace UICEby
