/*
 * Builds the list of shapes by reading the matching archive members into CFile objects. The
 * constructor runs fill once; after that setValue moves a stored index, and getItemModel and
 * getSelectedFile turn an index into a file. Each file loads its two pictures when they are first
 * asked for and keeps them.
 */
#include "ui/UICEby/CUICEbyShapeList.h"

#include "persistence/FSAI/IFileEnumerator.h"
#include "serialisation/SERI/IFileContainer.h"
#include "ui/UICEby/TraceChannel.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"

namespace UICEby {

namespace {

// An index of a float; -1 for values no index can have.
std::int32_t shapeIndexOf(float value)
{
    // NaN fails both comparisons and gives -1. The upper literal rounds to 2147483648 as a float,
    // so the cast stays in range. Fractions truncate: 2.9 gives 2, -0.5 gives 0.
    return value > -2147483648.0F && value < 2147483647.0F ? static_cast<std::int32_t>(value) : -1;
}

}  // namespace

CUICEbyShaper::CUIModelShapes::CFile::CFile(std::string path, std::string name) : m_name(std::move(name)), m_path(std::move(path)) {}

std::string CUICEbyShaper::CUIModelShapes::CFile::picturePath(const char* suffix) const
{
    // "eby_shapes.zip|star.exp" with "normal.png" gives "eby_shapes.zip|starnormal.png"; the dot
    // itself is dropped.
    const std::size_t dot = m_path.rfind('.');
    if (dot == std::string::npos) return {};
    return m_path.substr(0, dot) + suffix;
}

UIF::IUIFBitmapProvider* CUICEbyShaper::CUIModelShapes::CFile::picture(MMU::CRcPtr<UIF::IUIFBitmapProvider>& cache, const char* suffix)
{
    // An empty cache is not remembered as a failure, so the next call tries to load again.
    if (cache.isNull()) {
        const std::string path = picturePath(suffix);
        if (!path.empty()) cache = UICUtil::loadMemberPicture(path);
    }
    return cache.get();
}

UIF::IUIFBitmapProvider* CUICEbyShaper::CUIModelShapes::CFile::getBitmapProvider()
{
    return isSelected() ? picture(m_pressed, "pressed.png") : picture(m_normal, "normal.png");
}

CUICEbyShaper::CUIModelShapes::CUIModelShapes(std::string archiveName, std::string filter)
    : m_archiveName(std::move(archiveName)), m_filter(std::move(filter))
{
    fill();
}

CUICEbyShaper::CUIModelShapes::~CUIModelShapes() { clear(); }

void CUICEbyShaper::CUIModelShapes::clear()
{
    // Files are counted and may outlive the list, so each must forget this observer first.
    for (MMU::CRcPtr<CFile>& file : m_files) file->detach(this);
    m_files.clear();
    m_selectedIndex = -1;
}

void CUICEbyShaper::CUIModelShapes::fill()
{
    clear();
    MMU::CRcPtr<SERI::IFileContainer> container = SERI::IFileContainer::CFactory::getInstance().getContainer(m_archiveName);
    if (container.isNull()) return;
    MMU::CRcPtr<FSAI::IFileEnumerator> members = container->enumerateEntries(m_filter);
    if (members.isNull()) return;
    while (members->moveNext()) {
        const std::string name = members->getEntry().getName();
        // Without its own dot, a member would make picturePath cut at the dot of the archive name.
        if (name.find('|') != std::string::npos || name.find('.') == std::string::npos) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CUIModelShapes: member skipped: ", name);
            continue;
        }
        MMU::CRcPtr<CFile> file(new CFile(m_archiveName + "|" + name, name));
        file->attach(this);
        m_files.push_back(file);
    }
}

void CUICEbyShaper::CUIModelShapes::setValue(float value)
{
    // The index is stored unchecked against the count; getSelectedFile returns null for one past
    // the end.
    m_selectedIndex = shapeIndexOf(value);
    notifyAll();
}

UIF::CUIFPresentationModel* CUICEbyShaper::CUIModelShapes::getItemModel(float value)
{
    const std::int32_t index = shapeIndexOf(value);
    if (index < 0 || index >= count()) return nullptr;
    return m_files[static_cast<std::size_t>(index)].get();
}

CUICEbyShaper::CUIModelShapes::CFile* CUICEbyShaper::CUIModelShapes::getSelectedFile() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= count()) return nullptr;
    return m_files[static_cast<std::size_t>(m_selectedIndex)].get();
}

}  // namespace UICEby
