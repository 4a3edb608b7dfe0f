// Test helper: writes its arguments, each followed by a NUL byte, to the file
// that VRN_ARGS_FILE names, then ends. Plain C++ so that a copy of it runs
// from any folder. The file appears complete or not at all.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const char *target = std::getenv("VRN_ARGS_FILE");
    if (!target)
        return 2;
    const std::string part = std::string(target) + ".part";
    std::FILE *out = std::fopen(part.c_str(), "wb");
    if (!out)
        return 3;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], out);
        std::fputc('\0', out);
    }
    if (std::fclose(out) != 0)
        return 4;
    return std::rename(part.c_str(), target) == 0 ? 0 : 5;
}
