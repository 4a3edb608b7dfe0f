#include "ProgramEntry.h"
#include "Process.h"
#include "ShellStartupWindows.h"

int main(int argc, char **argv)
{
    TShellStartupWindows windows;
    TProgramEntry entry(windows);
    // Nothing runs after this: no clean-up of libraries, threads or windows.
    vrn::terminateCurrentProcess(entry.Run(argc, argv));
}
