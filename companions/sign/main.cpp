/*
 * Passes the decoded arguments to runSignTool and returns its exit status.
 */
#include "SignTool.h"

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return vrn::sign::runSignTool(arguments);
}
