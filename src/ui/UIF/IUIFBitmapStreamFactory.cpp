/*
 * Keeps the registered picture source as a bare pointer beside a counter that goes up with each
 * registration, even one of null or the same factory.
 */
#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace UIF {

namespace {
IUIFBitmapStreamFactory* s_factory = nullptr;
std::uint32_t s_generation = 0;
}

IUIFBitmapStreamFactory::~IUIFBitmapStreamFactory() = default;

void IUIFBitmapStreamFactory::setInstance(IUIFBitmapStreamFactory* factory)
{
    s_factory = factory;
    ++s_generation;
}

std::uint32_t IUIFBitmapStreamFactory::getGeneration()
{
    return s_generation;
}

IUIFBitmapStreamFactory* IUIFBitmapStreamFactory::getInstance()
{
    return s_factory;
}

}  // namespace UIF
