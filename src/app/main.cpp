// Program entry of the machine simulator.
#include "app/ProgramEntry.h"

#ifndef QEL_SHIPPED_DATA_DIR
#define QEL_SHIPPED_DATA_DIR "data"
#endif

int main(int argc, char** argv)
{
    return MAIN::programMain(argc, argv, QEL_SHIPPED_DATA_DIR);
}
