#include "fuzz_support.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace qtm::fuzz {

const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = "/tmp/qtm-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder");
        return pattern;
    }();
    return folder;
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    return path;
}

}  // namespace qtm::fuzz
