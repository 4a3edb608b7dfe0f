#include "DefaultStartupWindows.h"
#include "ProgramEntry.h"
#include "Process.h"

int main(int argc, char **argv)
{
    TDefaultStartupWindows windows;
    TProgramEntry entry(windows);
    // Nothing runs after this: no clean-up of libraries, threads or windows.
    vrn::terminateCurrentProcess(entry.Run(argc, argv));
}
