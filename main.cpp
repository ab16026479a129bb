#include "core/startup.h"

int main(int argc, char** argv)
{
    return fixtally::run_program(argc, argv);
}
