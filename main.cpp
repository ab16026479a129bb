#include "core/startup.h"

#include <malloc.h>

int main(int argc, char** argv)
{
    // glibc's fast bins off: a freed small block merges with its free neighbours at once, and
    // free memory at the top of a worker thread's arena goes back to the system as it is freed.
    // With fast bins, the texts an Excel import reads on a worker and frees on the GUI thread
    // stay with the worker's arena: malloc_trim merges them into the top of its heap, but
    // returns such a top for the main arena alone. Set before any thread starts.
    mallopt(M_MXFAST, 0);
    return fixtally::run_program(argc, argv);
}
