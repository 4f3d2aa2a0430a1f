// Program entry of the machine simulator.
#include <cstdio>

int main(int, char**)
{
    std::puts("qel: machine simulator");
    return 0;
}
