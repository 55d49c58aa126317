// The files of a run, end to end on a copy of the bundled example: runs whose
// outputs name an input or each other, or whose inputs are no files to read
// (a pipe nobody writes, a folder, a device that never ends, a line without
// end), are refused before any work and leave every file as it was; a state
// file read and written back by its own pair of options still works; and a
// write that fails under a file-size limit, with a name near the longest a
// folder takes, leaves the old file and no temporary one.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tiny_copy.h"

namespace {

using inputtest::filesIn;
using inputtest::readText;

// Every file of the folder with its content ("" for what is not a regular file).
std::map<std::string, std::string> snapshot(const TinyCopy& tiny) {
    std::map<std::string, std::string> files;
    for (const std::string& name : filesIn(tiny.path())) {
        struct stat info;
        const bool regular = stat(tiny.file(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
        files[name] = regular ? readText(tiny.file(name)) : "";
    }
    return files;
}

// The names of the files that differ between two snapshots, appeared or went.
std::vector<std::string> changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::vector<std::string> names;
    for (const auto& file : before)
        if (!after.count(file.first) || after.at(file.first) != file.second) names.push_back(file.first);
    for (const auto& file : after)
        if (!before.count(file.first)) names.push_back(file.first);
    return names;
}

struct RefusedRun {
    const char* what;
    std::function<void(const TinyCopy&)> setUp;  // may be empty
    std::vector<std::string> args;
    std::string message;
};

TEST(RunFiles, RefusedRunsChangeNoFile) {
    const auto makeFifo = [](const TinyCopy& t) { ASSERT_EQ(mkfifo(t.file("fifo").c_str(), 0600), 0); };
    const auto makeFolder = [](const TinyCopy& t) { ASSERT_EQ(mkdir(t.file("sub").c_str(), 0700), 0); };
    const std::string over = "; an output never replaces an input";
    const RefusedRun cases[] = {
        {"route file over the .aux file", nullptr, {"-o", "tiny.aux"},
         "Error: -o `tiny.aux' names an input of the run, `tiny.aux' (the .aux file)" + over},
        {"spelled differently", nullptr, {"-o", "./tiny.pl"},
         "Error: -o `./tiny.pl' names an input of the run, `tiny.pl' (listed in `tiny.aux')" + over},
        {"the weights file is never read but is the design's", nullptr, {"-summary", "tiny.wts"},
         "Error: -summary `tiny.wts' names an input of the run, `tiny.wts' (listed in `tiny.aux')" +
             over},
        {"placement over the placement solution", nullptr, {"-WritePl", "solution.pl"},
         "Error: -WritePl `solution.pl' names an input of the run, `solution.pl' (-plSol)" + over},
        {"a hard link is the same file",
         [](const TinyCopy& t) {
             ASSERT_EQ(link(t.file("solution.pl").c_str(), t.file("alias.pl").c_str()), 0);
         },
         {"-hotNets", "alias.pl"},
         "Error: -hotNets `alias.pl' names an input of the run, `solution.pl' (-plSol)" + over},
        {"a state written over the other state read", nullptr,
         {"-ReadHistoryCostsChange", "state", "-WriteSubNetState", "state"},
         "Error: -WriteSubNetState `state' names an input of the run, `state' "
         "(-ReadHistoryCostsChange)" + over},
        {"two outputs, one name", nullptr, {"-o", "x.out", "-summary", "x.out"},
         "Error: -o `x.out' and -summary `x.out' name the same file; each output needs a file of "
         "its own"},
        {"the picture's name", nullptr, {"-plot", "pic", "-o", "./pic.xpm"},
         "Error: -o `./pic.xpm' and -plot `pic.xpm' name the same file; each output needs a file "
         "of its own"},
        {"an overflow report", nullptr, {"-writeCongestion", "-o", "after_iter_1.dat"},
         "Error: -o `after_iter_1.dat' and -writeCongestion `after_iter_1.dat' name the same "
         "file; each output needs a file of its own"},
        {"a pipe nobody writes as the placement", makeFifo, {"-UpdatePl", "fifo"},
         "Error in `fifo': it is a pipe with no writer and no data"},
        {"a pipe nobody writes as the state", makeFifo, {"-ReadSubNetState", "fifo"},
         "Error in `fifo': it is a pipe with no writer and no data"},
        {"a folder of options", makeFolder, {"-Vemo12Options", "sub"},
         "Error in `sub': it is a folder, not a file"},
        {"a folder of history costs (not a file yet to be written)", makeFolder,
         {"-ReadHistoryCostsChange", "sub"}, "Error in `sub': it is a folder, not a file"},
        {"a device that never ends", nullptr, {"-ReadSubNetState", "/dev/zero"},
         "Error in `/dev/zero': it is a character device, not a file"},
        {"a line without end",
         [](const TinyCopy& t) { t.write("long.pl", "UCLA pl 1.0\n" + std::string(17 << 20, 'x')); },
         {"-UpdatePl", "long.pl"},
         "Error in `long.pl', line 2: the line reaches the limit of 16777216 characters"},
    };
    for (const RefusedRun& c : cases) {
        SCOPED_TRACE(c.what);
        TinyCopy tiny;
        if (c.setUp) c.setUp(tiny);
        const std::map<std::string, std::string> before = snapshot(tiny);
        const TarvoRun run = tiny.run(c.args);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(run.hasLine(c.message)) << run.out;
        EXPECT_EQ(run.out.find("***Initial routing***"), std::string::npos);
        // Inputs unchanged, no output, no temporary file.
        EXPECT_EQ(changed(before, snapshot(tiny)), std::vector<std::string>{});
    }
}

// The pipe, the folder and the device refused by the checker too, and an
// output pipe that no process reads failing at once instead of waiting.
TEST(RunFiles, PipesAndFoldersNeverBlockOrReadAsEmpty) {
    TinyCopy tiny;
    ASSERT_EQ(mkfifo(tiny.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(tiny.file("sub").c_str(), 0700), 0);
    const struct {
        std::string routes, message;
    } checks[] = {
        {"fifo", "Tarvo-check: cannot read `fifo': it is a pipe with no writer and no data"},
        {"sub", "Tarvo-check: cannot read `sub': it is a folder, not a file"},
        {"/dev/zero", "Tarvo-check: cannot read `/dev/zero': it is a character device, not a file"},
    };
    for (const auto& c : checks) {
        const TarvoRun check = runTarvoCheck({"tiny.aux", "-plSol", "solution.pl", c.routes}, tiny.path());
        EXPECT_EQ(check.status, 1) << check.out;
        EXPECT_EQ(check.out, c.message + "\n");
    }
    const TarvoRun folderDesign = runTarvoCheck({"sub", "-plSol", "solution.pl", "tiny.pl"}, tiny.path());
    EXPECT_EQ(folderDesign.status, 1);
    EXPECT_TRUE(folderDesign.hasLine("Error in `sub': it is a folder, not a file")) << folderDesign.out;

    const TarvoRun run = tiny.run({"-o", "fifo", "-summary", "summary.json"});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(run.hasLine("  `fifo': no process reads from it")) << run.out;
    EXPECT_TRUE(tiny.exists("summary.json"));
}

// The one overlap a placer's loop needs: each state read at the start and
// written back at the end through one file. A history file not written yet
// leaves the default costs, says so, and the summary tells a caller.
TEST(RunFiles, StateReadAndWrittenBackThroughOneFile) {
    TinyCopy tiny;
    const std::vector<std::string> history = {"-ReadHistoryCostsChange", "h.txt",
                                              "-WriteHistoryCostsChange", "h.txt", "-summary",
                                              "s.json", "-maxRipIter", "1"};
    const TarvoRun first = tiny.run(history + std::vector<std::string>{"-WriteSubNetState", "s.txt"});
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_TRUE(first.hasLine("Cannot open `h.txt' for reading"));
    EXPECT_NE(readText(tiny.file("s.json")).find("\"history_costs_read\": false"), std::string::npos);
    const std::string writtenHistory = readText(tiny.file("h.txt"));
    const std::string writtenState = readText(tiny.file("s.txt"));
    ASSERT_FALSE(writtenState.empty());

    const TarvoRun second = tiny.run(
        history + std::vector<std::string>{"-ReadSubNetState", "s.txt", "-WriteSubNetState", "s.txt"});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_FALSE(second.hasLine("Cannot open `h.txt' for reading"));
    EXPECT_NE(readText(tiny.file("s.json")).find("\"history_costs_read\": true"), std::string::npos);
    EXPECT_FALSE(readText(tiny.file("h.txt")).empty());
    EXPECT_FALSE(readText(tiny.file("s.txt")).empty());
    EXPECT_EQ(filesIn(tiny.path()).size(), tinyFiles.size() + 4);  // solution.pl, h, s, summary

    // A device takes any number of outputs: it replaces nothing.
    EXPECT_EQ(tiny.run({"-o", "/dev/null", "-summary", "/dev/null"}).status, 0);
}

// Under a file-size limit far below the route file, with the real name
// as long as a folder takes: the write fails (no signal ends the run), the
// message names the file, the old content stays, no temporary file is
// left, and the run ends with status 1. Without the limit the same name is
// written whole.
TEST(RunFiles, FailedWritesKeepTheOldFile) {
    const std::string longName = std::string(250, 'r');
    for (const std::string& name : {std::string("routes"), longName}) {
        SCOPED_TRACE(name.size());
        TinyCopy tiny;
        tiny.write(name, "old\n");
        const std::map<std::string, std::string> before = snapshot(tiny);
        const TarvoRun limited = tiny.run({"-o", name}, "ulimit -f 1");
        EXPECT_EQ(limited.status, 1) << limited.out << limited.err;
        EXPECT_TRUE(limited.hasLine("Could not write `" + name + "': File too large.")) << limited.out;
        EXPECT_TRUE(limited.hasLine("Error: 1 output file(s) could not be written:"));
        EXPECT_EQ(changed(before, snapshot(tiny)), std::vector<std::string>{});

        const TarvoRun free = tiny.run({"-o", name});
        EXPECT_EQ(free.status, 0) << free.out;
        EXPECT_NE(readText(tiny.file(name)).find("!\n"), std::string::npos);
        EXPECT_EQ(filesIn(tiny.path()).size(), before.size());
    }
}

}  // namespace
