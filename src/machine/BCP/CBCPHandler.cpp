/*
 * Holds only the out-of-line destructor of the abstract package handler.
 */
#include "machine/BCP/CBCPHandler.h"

namespace BCP {

CBCPHandler::~CBCPHandler() = default;

}  // namespace BCP
