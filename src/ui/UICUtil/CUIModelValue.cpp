/*
 * Ties the model's lifetime to paired create and terminate calls.
 */
#include "ui/UICUtil/CUIModelValue.h"

namespace UICUtil {

bool CUIModelValue::create()
{
    addRef();
    return true;
}

void CUIModelValue::terminate()
{
    release();
}

}  // namespace UICUtil
