/*
 * Defines the virtual destructor of the storage handler interface outside its header.
 */
#include "persistence/PLAI/IStorageHandler.h"

namespace PLAI {

IStorageHandler::~IStorageHandler() = default;

}  // namespace PLAI
