#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qtm::fuzz {

void Stop(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
}

namespace {

constexpr const char* kMemoryFolder = "/dev/shm";

std::string MakeScratchFolder()
{
    // In memory where the system has such a folder: the targets write files for every input,
    // and a disk's synchronised writes would set the pace of the fuzzing.
    std::string pattern = std::filesystem::is_directory(kMemoryFolder) ? std::string(kMemoryFolder) : "/tmp";
    pattern += "/qtm-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        Stop("cannot make a scratch folder");
    return pattern;
}

void RemoveScratchFolder()
{
    std::error_code error;
    std::filesystem::remove_all(ScratchFolder(), error);
}

}  // namespace

const std::string& ScratchFolder()
{
    static const std::string folder = MakeScratchFolder();
    // Registered once the folder's name is complete, so that it runs before the name is gone.
    [[maybe_unused]] static const bool removedAtExit = std::atexit(RemoveScratchFolder) == 0;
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
