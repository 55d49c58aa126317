// Opening an input, in process, on pipes made here: a pipe whose writer is
// there opens whether or not data has come yet, and reads whole (the byte
// taken to see the writer included); a pipe whose writer is gone without
// writing is refused at once; an absent file is left to its reader's own
// message, a folder is named as one.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "input/input_fixture.h"
#include "io/input_file.h"

namespace {

std::string readAll(InputFile& file) {
    std::string text;
    char block[7];  // smaller than the text: several reads
    for (ssize_t n; (n = file.read(block, sizeof block)) > 0;) text.append(block, size_t(n));
    return text;
}

std::string pathOf(int fd) { return "/dev/fd/" + std::to_string(fd); }

TEST(InputFile, PipeWithItsWriterReadsWhole) {
    const std::string text = "UCLA pl 1.0\nc0 10 20\n";
    for (bool dataFirst : {true, false}) {
        SCOPED_TRACE(dataFirst ? "data before opening" : "writer waiting, no data yet");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const auto writeText = [&] { return write(ends[1], text.data(), text.size()); };
        if (dataFirst) {
            ASSERT_EQ(writeText(), ssize_t(text.size()));
        }
        InputFile file(pathOf(ends[0]));
        close(ends[0]);
        ASSERT_TRUE(file.isOpen());
        EXPECT_TRUE(file.isPipe());
        EXPECT_EQ(file.size(), 0u);
        if (!dataFirst) {
            ASSERT_EQ(writeText(), ssize_t(text.size()));
        }
        close(ends[1]);
        EXPECT_EQ(readAll(file), text);
    }
}

TEST(InputFile, WhatCannotBeReadIsRefusedOrLeftToTheReader) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[1]);
    const InputFile endedPipe(pathOf(ends[0]));
    close(ends[0]);
    EXPECT_FALSE(endedPipe.isOpen());
    EXPECT_EQ(endedPipe.refusal(), "it is a pipe with no writer and no data");

    inputtest::TempDir dir;
    const InputFile folder(dir.path());
    EXPECT_FALSE(folder.isOpen());
    EXPECT_EQ(folder.refusal(), "it is a folder, not a file");

    const InputFile absent(dir.file("absent"));
    EXPECT_FALSE(absent.isOpen());
    EXPECT_EQ(absent.refusal(), "");

    dir.write("design.pl", "UCLA pl 1.0\n");
    InputFile regular(dir.file("design.pl"));
    ASSERT_TRUE(regular.isOpen());
    EXPECT_FALSE(regular.isPipe());
    EXPECT_EQ(regular.size(), 12u);
    EXPECT_EQ(readAll(regular), "UCLA pl 1.0\n");
}

}  // namespace
