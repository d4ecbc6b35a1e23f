// OutputFile on the files a user may name: what ends up at the path, and what never does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/output_file.hpp"
#include "support/temp_folder.hpp"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.ready()); }
    std::vector<std::string> entries() const { return folder.entries(); }
    TempFolder folder{"output_file_test"};
};

// Nothing is at the path until commit; then the whole text is, and nothing beside it. A file
// replaced keeps its permissions; a link keeps pointing at the file it names, which gets the text.
TEST_F(OutputFileTest, TheTextAppearsWholeAtCommit) {
    const std::string fresh = folder.path("fresh.csv");
    const std::string older = folder.path("older.csv");
    std::ofstream(older) << "old";
    ASSERT_EQ(chmod(older.c_str(), 0640), 0);
    const std::string link = folder.path("link.csv");
    ASSERT_EQ(symlink("older.csv", link.c_str()), 0);

    for (const std::string& path : {fresh, older, link}) {
        const std::string text = "written to " + path;
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.open(path, error)) << error;
        ASSERT_TRUE(file.write(text, error)) << error;
        EXPECT_NE(read_text(path), text) << path << ": visible before the commit";
        ASSERT_TRUE(file.commit(error)) << error;
        EXPECT_EQ(read_text(path), text) << path;
    }
    struct stat info {};
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ(stat(older.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"fresh.csv", "link.csv", "older.csv"}));
}

// A file given up before its commit leaves the path as it was.
TEST_F(OutputFileTest, AFileNotCommittedLeavesNothing) {
    const std::string older = folder.path("older.csv");
    std::ofstream(older) << "old";
    {
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.open(older, error)) << error;
        ASSERT_TRUE(file.write("half", error)) << error;
    }
    EXPECT_EQ(read_text(older), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"older.csv"});
}

// What cannot be written is said in one line naming the path and the reason, before any write.
TEST_F(OutputFileTest, WhatCannotBeWrittenIsRefusedAtOpen) {
    const std::string fifo = folder.path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {folder.path("missing/run.csv"), folder.path("missing/run.csv") + ": cannot write: No such file or directory"},
        {folder.folder(), folder.folder() + ": cannot write: it is a folder"},
        {fifo, fifo + ": cannot write: the pipe has no reader"},
        {folder.path("bell\a.csv"), ""},
    };
    for (const Case& c : cases) {
        OutputFile file;
        std::string error;
        const bool opened = file.open(c.path, error);
        EXPECT_EQ(opened, c.error.empty()) << c.path;
        EXPECT_EQ(error, c.error);
    }
    // A control character in a path is never printed as it is.
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.open(folder.path("missing/\x1b[2J.csv"), error));
    EXPECT_EQ(error, folder.path("missing/?[2J.csv") + ": cannot write: No such file or directory");
}

}  // namespace
