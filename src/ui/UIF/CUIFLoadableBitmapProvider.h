// A picture named by the screens ("ok_button", a skin picture, "language::flag"): decoded from
// the registered bitmap stream factory when a widget first draws it, shared with any other
// provider of the same name that already holds it, and kept in one process-wide
// most-recently-used list. When the kit's bitmap pool runs short, its out-of-memory hook frees
// decoded pictures from the least recently used end (one per call, a large enough one first);
// a picture that a draw is showing at that moment is never freed. A name the factory cannot
// open shows the factory's placeholder, and failing that the fallback's picture.
//
// Window thread only: the list and the hooks are process-wide.
#pragma once

#include <cstddef>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace UIF {

class CUIFLoadableBitmapProvider : public CUIFStreamedBitmapProvider {
public:
    // Installs the pool's hooks; holds the fallback. Not listed until used.
    explicit CUIFLoadableBitmapProvider(const char* name, IUIFBitmapProvider* fallback = nullptr);
    ~CUIFLoadableBitmapProvider() override;

    PegBitmap* getBitmap() override;
    // Frees the decoded picture, then the fallback's resources.
    void freeResources() override;

    const std::string& getName() const { return m_name; }

    // The listed provider of the name nearest the most recently used end, else a new listed
    // one without fallback; not referenced for the caller.
    static CUIFLoadableBitmapProvider* getOrCreate(const char* name);
    // Frees every listed provider's decoded picture and invalidates the whole screen.
    static void freeAll();
    // The listed providers from the most recently used end.
    static std::size_t listedCount();
    static CUIFLoadableBitmapProvider* listed(std::size_t index);

    // The hooks of the kit's bitmap pool.
    static bool onOutOfMemory(std::size_t size);
    static void onPoolTrace(int kind, std::size_t size);

private:
    void moveToHead();
    void unlink();
    // The held picture's size in bytes.
    static std::size_t sizeOf(const PegBitmap* bitmap);
    // Frees one picture for the hook.
    bool freeForHook();

    MMU::CRcPtr<IUIFBitmapProvider> m_fallback;
    std::string m_name;
    CUIFLoadableBitmapProvider* m_newer = nullptr;
    CUIFLoadableBitmapProvider* m_older = nullptr;
    bool m_listed = false;
};

}  // namespace UIF
