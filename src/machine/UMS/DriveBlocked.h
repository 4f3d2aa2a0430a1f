// Raises CQEL_MainDriveBlocked with the cause text at the exception manager (nothing happens
// when there is none).
#pragma once

namespace UMS {

void raiseDriveBlocked(const char* cause);

}  // namespace UMS
