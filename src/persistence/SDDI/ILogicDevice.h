// A logic storage device (a folder of the memory card, the internal stores) as the device
// manager lists and hands it out: reference counted and known by its name. The catalogue
// operations of the devices come with the devices themselves.
#pragma once

#include <string>

#include "framework/MMU/CRefCounted.h"

namespace SDDI {

class ILogicDevice : public MMU::CRefCounted {
public:
    ~ILogicDevice() override;

    virtual std::string getName() const = 0;
};

}  // namespace SDDI
