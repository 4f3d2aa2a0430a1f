/*
 * Lets an event delete itself when flagged for it; callers must not touch it afterwards.
 */
#include "framework/OXF/OMEvent.h"


namespace OXF {

OMEvent::OMEvent(std::int16_t id, IOxfReactive* destination) : id_(id), destination_(destination) {}

OMEvent::~OMEvent()
{
    destination_ = nullptr;
}

void OMEvent::disposeIfDynamic()
{
    if (deleteAfterConsume_) delete this;
}

}  // namespace OXF
