#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace qtm::fuzz {

void Stop(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
}

const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = "/tmp/qtm-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            Stop("cannot make a scratch folder");
        return pattern;
    }();
    return folder;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    if (!file)
        Stop("cannot write " + path);
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = ScratchFolder() + "/" + name;
    WriteFile(path, data, size);
    return path;
}

}  // namespace qtm::fuzz
