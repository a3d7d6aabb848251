/*
 * Tests WriteFileAtomically against a real temporary folder, checking the written text, the
 * resulting permission bits, symlink handling, refusals and that no extra name is left in the
 * folder. The fixture sets the process umask to 022 when it is built and restores the previous
 * mask in TearDown, so each test starts from a known mask. Mode uses lstat so that a symlink
 * reports itself, and Names lists the folder sorted so it can be compared with a fixed vector.
 */
#include "base/atomic_file.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace qtm;

namespace {

class AtomicFile : public ::testing::Test {
protected:
    // umask is process-wide, so without restoring it a test that sets 027 would change the modes
    // every later test in the binary gets.
    void TearDown() override { umask(savedUmask_); }

    std::string Path(const std::string& name) const { return folder_.File(name); }

    static std::string Read(const std::string& path) { return test::ReadWholeFile(path); }

    static mode_t Mode(const std::string& path)
    {
        struct stat st{};
        // EXPECT rather than ASSERT because gtest's ASSERT cannot return a value; on failure st
        // stays zero-filled and the caller sees mode 0.
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st.st_mode;
    }

    // Every name in the folder: a save must leave no temporary file behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        DIR* d = opendir(folder_.Path().c_str());
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        closedir(d);
        // readdir order is unspecified, so sorting makes the comparison with a literal vector
        // stable.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder folder_{"qtm-atomic"};
    // Declared after folder_, so it runs after the folder exists; it holds the mask that was in
    // force before the fixture replaced it with 022.
    const mode_t savedUmask_ = umask(022);
};

}  // namespace

TEST_F(AtomicFile, ANewFileGetsTheModeTheUmaskAllows)
{
    umask(027);
    ASSERT_TRUE(WriteFileAtomically(Path("new.utl"), "[general]\n", nullptr));
    EXPECT_EQ(Read(Path("new.utl")), "[general]\n");
    // A new file starts from 0666, and 0666 with the 027 bits cleared gives 0640.
    EXPECT_EQ(Mode(Path("new.utl")) & 07777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"new.utl"});
}

TEST_F(AtomicFile, AnExistingFileKeepsItsMode)
{
    std::ofstream(Path("old.utl")) << "old";
    // chmod ignores the umask, so the file really has 0604 rather than the 0644 a 022 mask would
    // give.
    ASSERT_EQ(chmod(Path("old.utl").c_str(), 0604), 0);
    ASSERT_TRUE(WriteFileAtomically(Path("old.utl"), "new", nullptr));
    EXPECT_EQ(Read(Path("old.utl")), "new");
    EXPECT_EQ(Mode(Path("old.utl")) & 07777, 0604u);
}

TEST_F(AtomicFile, ALinkStaysALinkAndItsTargetIsWritten)
{
    std::ofstream(Path("target.utl")) << "old";
    // The relative target is resolved against the link's own folder.
    ASSERT_EQ(symlink("target.utl", Path("link.utl").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(Path("link.utl"), "new", nullptr));
    EXPECT_TRUE(S_ISLNK(Mode(Path("link.utl"))));
    EXPECT_EQ(Read(Path("target.utl")), "new");
    // Only these two names remain, so the link was written through and not replaced by a regular
    // file.
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.utl", "target.utl"}));
}

TEST_F(AtomicFile, WhatCannotBeWrittenIsRefusedAndLeavesNothingBehind)
{
    ASSERT_EQ(mkdir(Path("folder.utl").c_str(), 0700), 0);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(Path("folder.utl"), "new", &error));
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the prefix.
    EXPECT_EQ(error.rfind("cannot write " + Path("folder.utl"), 0), 0u) << error;
    EXPECT_FALSE(WriteFileAtomically(Path("missing/x.utl"), "new", &error));
    EXPECT_EQ(Names(), std::vector<std::string>{"folder.utl"});
}

TEST_F(AtomicFile, AReadOnlyFileIsRefusedToWhoMayNotWriteIt)
{
    // Root bypasses permission bits, so the refusal cannot be observed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    std::ofstream(Path("ro.utl")) << "old";
    ASSERT_EQ(chmod(Path("ro.utl").c_str(), 0444), 0);
    EXPECT_FALSE(WriteFileAtomically(Path("ro.utl"), "new", nullptr));
    EXPECT_EQ(Read(Path("ro.utl")), "old");
}
