// A library that the shell finds as Common.dll but that offers no
// CreateCommon.
extern "C" __attribute__((visibility("default"))) int CommonVersion()
{
    return 1;
}
