// Test helper library: a counter that starts again at 1 only when the
// library is loaded afresh.
namespace {
int calls = 0;
}

extern "C" __attribute__((visibility("default"))) int vrnTestNextCall()
{
    return ++calls;
}
