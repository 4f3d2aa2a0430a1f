// The sewing and sensor-test requests of CASL: the run control's CMsgASLSew and the sensor
// test, served while the foot runs its application.
#include "machine/ASL/CASL.h"

namespace ASL {

int CASL::takeRequestIn(int)
{
    return 0;
}

}  // namespace ASL
