// Every option of the README's option tables is accepted by the command
// line with the arguments the table shows: the tables are read from the
// README itself, so that the two cannot drift apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input/input_fixture.h"
#include "run_tarvo.h"

namespace {

// One spelling of an option as a table shows it: `-plSol <file>`.
struct DocumentedOption {
    std::string name;
    std::vector<std::string> placeholders;  // <value> or [value]
};

// The backquoted spellings in the first cell of every table row that
// documents an option (a row whose first cell begins with `-).
std::vector<DocumentedOption> readmeOptions(const std::string& readme) {
    std::vector<DocumentedOption> options;
    std::istringstream lines(readme);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `-", 0) != 0) continue;
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        for (size_t open = cell.find('`'); open != std::string::npos;
             open = cell.find('`', cell.find('`', open + 1) + 1)) {
            std::istringstream words(cell.substr(open + 1, cell.find('`', open + 1) - open - 1));
            DocumentedOption option;
            words >> option.name;
            for (std::string word; words >> word;) option.placeholders.push_back(word);
            options.push_back(option);
        }
    }
    return options;
}

// A value of the kind a placeholder names; files name an empty file of
// the run's folder (the options file is read with the command line).
std::string sampleValue(const std::string& placeholder) {
    for (const char* number : {"uint", "int", "seconds", "seed", "real", "0..100"})
        if (placeholder.find(number) != std::string::npos) return "3";
    return "empty.txt";
}

TEST(ReadmeOptions, EveryDocumentedOptionIsAccepted) {
    const std::vector<DocumentedOption> options =
        readmeOptions(inputtest::readText(std::string(TARVO_SOURCE_DIR) + "/README.md"));
    std::vector<std::string> names;
    for (const DocumentedOption& option : options) names.push_back(option.name);
    for (const char* expected : {"-plSol", "-o", "-summary", "-version", "-harshness"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

    inputtest::TempDir dir;
    dir.write("empty.txt", "");
    for (const DocumentedOption& option : options) {
        // The option comes last, so that a value the parser expects but
        // the table does not show is reported missing.
        std::vector<std::string> args = {"missing.aux", "-plSol", "missing.pl", option.name};
        for (const std::string& placeholder : option.placeholders)
            args.push_back(sampleValue(placeholder));
        SCOPED_TRACE(::testing::PrintToString(args));
        const TarvoRun run = runTarvo(args, dir.path());
        // Help and version end the run with status 0; any other accepted
        // command line goes on to read the (missing) design.
        EXPECT_TRUE(run.status == 0 || run.hasLine("***Parsing the input file***")) << run.out;
        EXPECT_EQ(run.out.find("unknown commandline option"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("requires"), std::string::npos) << run.out;
    }
}

}  // namespace
