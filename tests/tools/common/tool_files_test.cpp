// The tools' outputs: when a rename fails half way, the files already put
// in place are taken back and every target is as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "tool_test_support.h"
#include "tools/common/tool_files.h"

namespace {

using bw::tooltest::freshDir;
using bw::tooltest::readText;
using bw::tooltest::treeOf;
using bw::tooltest::writeText;

int renames = 0;
// Lets two renames through, then fails as a full directory would.
int renameTwiceThenFail(const char* from, const char* to) {
    if (++renames > 2) {
        errno = ENOSPC;
        return -1;
    }
    return std::rename(from, to);
}
int noLinks(const char*, const char*) {
    errno = EPERM;
    return -1;
}

}  // namespace

TEST(ToolOutputs, AFailedRenamePutsBackWhatWasReplaced) {
    for (bool links : {true, false}) {
        SCOPED_TRACE(links ? "with hard links" : "without hard links (copies)");
        const std::string dir = freshDir();
        writeText(dir + "a.txt", "old a\n");
        ::chmod((dir + "a.txt").c_str(), 0640);
        writeText(dir + "c.txt", "old c\n");
        struct stat before;
        ASSERT_EQ(::stat((dir + "a.txt").c_str(), &before), 0);
        const auto tree = treeOf(dir);

        bw::OutputSet outputs;
        outputs.renameFile = &renameTwiceThenFail;
        if (!links) outputs.linkFile = &noLinks;
        renames = 0;
        std::string error;
        ASSERT_TRUE(outputs.put(dir + "a.txt", "a", {'n', 'e', 'w'}, error)) << error;
        ASSERT_TRUE(outputs.put(dir + "b.txt", "b", {'n', 'e', 'w'}, error)) << error;
        ASSERT_TRUE(outputs.put(dir + "c.txt", "c", {'n', 'e', 'w'}, error)) << error;
        EXPECT_FALSE(outputs.commit(error));
        EXPECT_EQ(error, "cannot write " + dir + "c.txt: No space left on device");
        EXPECT_EQ(treeOf(dir), tree);
        struct stat after;
        ASSERT_EQ(::stat((dir + "a.txt").c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        if (links) {
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
    }
}

// A replaced file keeps its permissions; a new one gets the usual ones.
TEST(ToolOutputs, ReplacedFilesKeepTheirPermissions) {
    const std::string dir = freshDir();
    writeText(dir + "kept.txt", "old\n");
    ::chmod((dir + "kept.txt").c_str(), 0604);
    bw::OutputSet outputs;
    std::string error;
    ASSERT_TRUE(outputs.put(dir + "kept.txt", "kept", {'n', 'e', 'w'}, error)) << error;
    ASSERT_TRUE(outputs.put(dir + "new.txt", "new", {'n', 'e', 'w'}, error)) << error;
    ASSERT_TRUE(outputs.commit(error)) << error;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat((dir + "kept.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    ASSERT_EQ(::stat((dir + "new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
    EXPECT_EQ(readText(dir + "kept.txt"), "new");
    EXPECT_EQ(treeOf(dir).size(), 2u);
}

// What a signal does before any tool ends: every output set not yet
// committed is left as if it had failed (no temporary file, no folder it
// made, the targets as they were), and a committed one keeps its files.
TEST(ToolOutputs, AbandonedSetsLeaveNothingBehind) {
    const std::string dir = freshDir();
    writeText(dir + "old.txt", "old\n");
    const auto tree = treeOf(dir);
    std::string error;
    bw::OutputSet done;
    ASSERT_TRUE(done.put(dir + "done.txt", "done", {'d'}, error)) << error;
    ASSERT_TRUE(done.commit(error)) << error;
    {
        bw::OutputSet a, b;
        ASSERT_TRUE(a.makeFolder(dir + "new/frames", error)) << error;
        ASSERT_TRUE(a.put(dir + "new/frames/f1.png", "f1", {'1'}, error)) << error;
        ASSERT_TRUE(a.put(dir + "old.txt", "old", {'n'}, error)) << error;
        const int id = b.plan(dir + "b.csv", "b", error);
        ASSERT_GE(id, 0) << error;
        ASSERT_TRUE(b.write(id, "row\n", 4, error)) << error;
        bw::OutputSet::abandonAll();
        auto expected = tree;
        expected[std::string("done.txt")] = "d";
        EXPECT_EQ(treeOf(dir), expected);
    }
}
