/*
 * Gives the callback interface's virtual destructor its one out-of-line definition.
 */
#include "persistence/PLAI/IReceiveDataCB.h"

namespace PLAI {

IReceiveDataCB::~IReceiveDataCB() = default;

}  // namespace PLAI
