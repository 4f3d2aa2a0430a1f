// The loaders of the mounted tools' parameters: when the needle's (or stitch plate's) name
// is announced, the loader loads the stored parameter set "QEL_NEEDLE_<name>" (or
// "QEL_STP_<name>") through the persistence manager and announces its parameters, among them
// the tool's width range. A set that cannot be loaded is traced; the earlier announcements
// stay in effect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace PARI {
class CParamSetPacker;
}

namespace CCV {

class CCVToolSetLoader : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                         public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    ~CCVToolSetLoader() override;

    // Loads the set of the tool and announces it; true when it was loaded.
    bool loadSet(const std::string& toolName);
    const PARI::CParamSetPacker* getLoadedSet() const { return m_loaded.get(); }

    void receive(const PARI::CMsgPARParameterChanged& message) override;

protected:
    CCVToolSetLoader(const char* prefix, std::int32_t watchedId, const char* failure);

private:
    const char* m_prefix;
    const char* m_failure;
    std::unique_ptr<PARI::CParamSetPacker> m_loaded;
};

class CCVNeedleLoader : public CCVToolSetLoader {
public:
    CCVNeedleLoader();
};

class CCVStitchplateLoader : public CCVToolSetLoader {
public:
    CCVStitchplateLoader();
};

}  // namespace CCV
