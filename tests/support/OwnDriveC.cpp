// Linked into every test binary: the process takes a drive C of its own
// below the folder that CTest names in VRN_DRIVE_C, so that two runs of one
// build folder at the same time never share, rewrite or remove each other's
// settings, libraries and downloads. The folder goes when the process ends
// normally; a crashed test leaves it for a look.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace {

class OwnDriveC
{
public:
    OwnDriveC()
    {
        const char *root = std::getenv("VRN_DRIVE_C");
        if (!root || !*root)
            return;
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        std::string folder = std::string(root) + "/run-XXXXXX";
        if (!::mkdtemp(folder.data()))
            return;
        m_folder = folder;
        ::setenv("VRN_DRIVE_C", m_folder.c_str(), 1);
    }

    ~OwnDriveC()
    {
        if (m_folder.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    OwnDriveC(const OwnDriveC &) = delete;
    OwnDriveC &operator=(const OwnDriveC &) = delete;

private:
    std::string m_folder;
};

const OwnDriveC ownDriveC;

} // namespace
