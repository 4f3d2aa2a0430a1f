#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace UIF {

namespace {
IUIFBitmapStreamFactory* s_factory = nullptr;
}

IUIFBitmapStreamFactory::~IUIFBitmapStreamFactory() = default;

void IUIFBitmapStreamFactory::setInstance(IUIFBitmapStreamFactory* factory)
{
    s_factory = factory;
}

IUIFBitmapStreamFactory* IUIFBitmapStreamFactory::getInstance()
{
    return s_factory;
}

}  // namespace UIF
