// The output file and the stream over it, in process: text longer than the
// stream's buffer arrives whole and in order, nothing but the real name is
// left behind, and a failed write is remembered with its reason.

#include <gtest/gtest.h>
#include <dirent.h>

#include <sstream>
#include <string>
#include <vector>

#include "input/input_fixture.h"
#include "io/output_file.h"

namespace {

TEST(OutputFile, StreamLongerThanItsBufferIsWrittenWhole) {
    inputtest::TempDir dir;
    const std::string name = dir.file("long.txt");
    std::string expected;
    OutputFile file(name);
    ASSERT_TRUE(file.isOpen());
    {
        OutputStream out(file);
        for (unsigned k = 0; k < 100000; ++k) {
            out << k << ' ' << 0.5 * k << '\n';
            expected += std::to_string(k) + ' ';
            std::ostringstream real;
            real << 0.5 * k << '\n';
            expected += real.str();
        }
        EXPECT_EQ(inputtest::filesIn(dir.path()).size(), 1u);  // the temporary file alone
        EXPECT_NE(inputtest::filesIn(dir.path()).at(0), "long.txt");
    }
    EXPECT_TRUE(file.finish());
    EXPECT_EQ(inputtest::filesIn(dir.path()), std::vector<std::string>{"long.txt"});
    EXPECT_EQ(inputtest::readText(name), expected);
}

TEST(OutputFile, FailedWriteIsRememberedWithItsReason) {
    const size_t before = OutputFile::failures().size();
    OutputFile file("/dev/full");
    ASSERT_TRUE(file.isOpen());
    file.write(std::string(3 << 20, 'x'));
    EXPECT_FALSE(file.finish());
    ASSERT_EQ(OutputFile::failures().size(), before + 1);
    EXPECT_EQ(OutputFile::failures().back(), "`/dev/full': No space left on device");
}

TEST(OutputFile, UnfinishedFileLeavesTheRealNameAsItWas) {
    inputtest::TempDir dir;
    dir.write("kept.txt", "old\n");
    {
        OutputFile file(dir.file("kept.txt"));
        file.write("new and half");
    }  // a writer that stopped before finishing
    EXPECT_EQ(inputtest::filesIn(dir.path()), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(inputtest::readText(dir.file("kept.txt")), "old\n");
}

}  // namespace
