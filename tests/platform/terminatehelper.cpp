// Test helper: ends itself through vrn::terminateCurrentProcess with the
// exit code given as its argument, leaving behind evidence of any clean-up
// that should not have run.
#include "Process.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct Destructor
{
    ~Destructor() { std::fputs("destructor ran\n", stderr); }
} destructor;

void atExit()
{
    std::fputs("exit handler ran\n", stderr);
}

} // namespace

int main(int argc, char **argv)
{
    std::atexit(atExit);
    std::fputs("buffered output", stdout);
    std::fputs("started\n", stderr);
    vrn::terminateCurrentProcess(argc > 1 ? std::atoi(argv[1]) : 0);
}
