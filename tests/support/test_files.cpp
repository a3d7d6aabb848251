/*
 * Makes a fresh folder with mkdtemp, hands out paths inside it, writes files there, and removes
 * the whole tree when the object goes. ReadWholeFile reads any path back as raw bytes.
 */
#include "test_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qtm::test {

TempFolder::TempFolder(const std::string& label)
{
    // mkdtemp replaces the six trailing X's in place, so `pattern` becomes the folder's real path.
    std::string pattern = (std::filesystem::temp_directory_path() / (label + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
    path_ = std::move(pattern);
}

TempFolder::~TempFolder()
{
    // Removal errors are ignored, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(const std::string& name) const
{
    return path_ + "/" + name;
}

std::string TempFolder::Write(const std::string& name, const std::string& content) const
{
    const std::string path = File(name);
    // Opened in binary mode so the content is written byte for byte; a file that cannot be opened
    // is not reported.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    // A file that failed to open yields no bytes, so the result is empty.
    content << file.rdbuf();
    return content.str();
}

}  // namespace qtm::test
