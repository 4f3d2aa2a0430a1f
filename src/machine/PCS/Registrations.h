// The program entry's one call for the pressure-control strategies: makes the nine strategy
// objects and files them in the registry (once per process).
#pragma once

namespace PCS {

void registerPCSClasses();

}  // namespace PCS
