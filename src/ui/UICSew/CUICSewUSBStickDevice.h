// The memory-stick device that the sewing screens share, in its least form until the device
// is built: it knows the sewing control's memory-stick catalog and the stitch editor (one
// counted reference). Window thread.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UICSew/CUIStitchEditor.h"

namespace UICUtil {
class CUIStorageDeviceCatalog;
}

namespace UICSew {

class CUICSewUSBStickDevice {
public:
    // The catalog may be null; the editor is a failed check when null.
    CUICSewUSBStickDevice(UICUtil::CUIStorageDeviceCatalog* catalog, CUIStitchEditor* editor);

    UICUtil::CUIStorageDeviceCatalog* getCatalog() const { return m_catalog; }
    CUIStitchEditor* getStitchEditor() const { return m_editor.get(); }

private:
    UICUtil::CUIStorageDeviceCatalog* m_catalog;
    MMU::CRcPtr<CUIStitchEditor> m_editor;
};

}  // namespace UICSew
