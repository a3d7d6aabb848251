// Files a test writes and reads back: a folder of the test's own, and a whole file as text.
#pragma once

#include <string>

namespace qtm::test {

// A new folder under the system's temporary folder ($TMPDIR, otherwise /tmp) whose name no other
// test has, so that tests running side by side (ctest -j, two build trees) never share a file;
// removed, with everything in it, when it goes out of scope. Throws std::runtime_error when the
// folder cannot be made, which fails the test that wanted it.
class TempFolder {
public:
    // `label` starts the folder's name, so that a folder left by a crash tells whose it was.
    explicit TempFolder(const std::string& label = "qtm-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Where `name` goes in the folder; nothing is made.
    std::string File(const std::string& name) const;
    // Writes `content` as it is to `name` in the folder; returns its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace qtm::test
