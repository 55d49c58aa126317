// Parameters: defaults, command line, reconciliation, contest options file,
// usage text and the parameter report.

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <string>

#include "Tarvo.h"
#include "core/fatal_error.h"
#include "io/bookshelf_reader.h"
#include "io/gr_file.h"

namespace {

// Integers are taken as written, without validation: leading decimal digits,
// 0 when there are none, negative values wrapping for unsigned fields. Real
// values are checked before they are converted (valueProblem below).
uint32_t toUnsigned(const char* text) {
    // The cast keeps the low 32 bits: -1 becomes 4294967295, and where long has 64 bits 4294967296
    // becomes 0.
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}
int32_t toInt(const char* text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); }
double toReal(const char* text) { return std::strtod(text, nullptr); }

// How many of the following argv elements belong to an option. OptionalSeed takes the next one
// only when it does not begin with a dash.
enum class Arity { None, One, Two, OptionalSeed };

// One row per option. parseCommandLine finds the row by name, checks that enough arguments are
// left, and calls apply with pointers into argv, null for arguments the option does not have.
// missingMessage may be null only where no argument is required.
struct OptionEntry {
    const char* name;
    Arity arity;
    const char* missingMessage;
    void (*apply)(TarvoParams& p, const char* a, const char* b);
};

typedef TarvoParams P;
typedef const char* Arg;

// Matching order matters only for reading; names are distinct.
const OptionEntry optionTable[] = {
    {"-Vemo12Options", Arity::One, "option -Vemo12Options requires an additional argument",
     [](P& p, Arg a, Arg) { p.useVemoParams = true; p.VemoParamsFile = a; }},
    {"-o", Arity::One, "option -o requires an argument", [](P& p, Arg a, Arg) { p.outputFile = a; }},
    {"-plot", Arity::One, "option -plot requires an argument",
     [](P& p, Arg a, Arg) { p.congMapFile = a; }},
    {"-twoD", Arity::None, nullptr, [](P& p, Arg, Arg) { p.twoD = true; }},
    {"-twoPointFiveD", Arity::None, nullptr, [](P& p, Arg, Arg) { p.twoPointFiveD = true; }},
    {"-threeD", Arity::None, nullptr, [](P& p, Arg, Arg) { p.threeD = true; }},
    {"-noLayerAssign", Arity::None, nullptr, [](P& p, Arg, Arg) { p.layerAssign = false; }},
    {"-minVias", Arity::None, nullptr, [](P& p, Arg, Arg) { p.minVias = true; }},
    {"-labyrinth", Arity::None, nullptr, [](P& p, Arg, Arg) { p.labyrinth = true; }},
    {"-minBends", Arity::None, nullptr, [](P& p, Arg, Arg) { p.minBends = true; }},
    {"-noAdjust", Arity::None, nullptr, [](P& p, Arg, Arg) { p.histAdjust = false; }},
    {"-inevitable", Arity::None, nullptr, [](P& p, Arg, Arg) { p.inevitable = true; }},
    {"-weak", Arity::None, nullptr, [](P& p, Arg, Arg) { p.weakCostFunction = true; }},
    {"-noRebuild", Arity::None, nullptr, [](P& p, Arg, Arg) { p.allowRebuild = false; }},
    {"-initialRouteOnly", Arity::None, nullptr,
     [](P& p, Arg, Arg) {
         // Options are applied in the order given, so a later -maxRipIter or -maxGreedyIter
         // replaces these zeros, and an earlier one is lost.
         p.initialRouteOnly = true;
         p.maxRipIter = 0;
         p.maxGreedyIter = 0;
     }},
    {"-initialSteiner", Arity::None, nullptr, [](P& p, Arg, Arg) { p.initialSteiner = true; }},
    {"-writeCongestion", Arity::None, nullptr, [](P& p, Arg, Arg) { p.writeCongestion = true; }},
    {"-writeCongestionEst", Arity::One, "option -writeCongestionEst requires an argument",
     [](P& p, Arg a, Arg) { p.writeCongestionEst = true; p.congestionFile = a; }},
    {"-PinBlockageFactor", Arity::One, "option -PinBlockageFactor requires an argument",
     [](P& p, Arg a, Arg) { p.pinBlockageFactor = toReal(a); }},
    {"-WritePinCaps", Arity::One, "option -WritePinCaps requires an argument",
     [](P& p, Arg a, Arg) { p.writePinCaps = true; p.writePinCapsFile = a; }},
    {"-debugCapMode", Arity::None, nullptr, [](P& p, Arg, Arg) { p.debugCapMode = true; }},
    {"-BufferFile", Arity::One, "option -BufferFile requires an argument",
     [](P& p, Arg a, Arg) { p.readBuffer = true; p.bufferFile = a; }},
    {"-ElevateBuffers", Arity::None, nullptr, [](P& p, Arg, Arg) { p.elevateBuffers = true; }},
    {"-ReadBufferDie", Arity::Two, "option -ReadBufferDie requires two arguments",
     [](P& p, Arg a, Arg b) {
         p.readBufferDie = true;
         p.bufferDieFile = a;
         p.bufferDieType = b;
     }},
    {"-SetBufferDieCapacity", Arity::One, "option -SetBufferDieCapacity requires an argument",
     [](P& p, Arg a, Arg) { p.bufferDieCapacity = toInt(a); }},
    {"-SetBufferDieWidth", Arity::One, "option -SetBufferDieWidth requires an argument",
     [](P& p, Arg a, Arg) { p.bufferDieWidth = toInt(a); }},
    {"-SetBufferDieSpace", Arity::One, "option -SetBufferDieSpace requires an argument",
     [](P& p, Arg a, Arg) { p.bufferDieSpacing = toInt(a); }},
    {"-BufferPrevSol", Arity::One, "option -BufferPrevSol requires an argument",
     [](P& p, Arg a, Arg) { p.readBufferPrevSol = true; p.bufferGRFile = a; }},
    {"-elevateBuffers", Arity::None, nullptr, [](P& p, Arg, Arg) { p.elevateBuffers = true; }},
    {"-ReadSubNetState", Arity::One, "option -ReadSubNetState requires an argument",
     [](P& p, Arg a, Arg) { p.readSubNetState = true; p.readSubNetFile = a; }},
    {"-WriteSubNetState", Arity::One, "option -WriteSubNetState requires an argument",
     [](P& p, Arg a, Arg) { p.writeSubNetState = true; p.writeSubNetFile = a; }},
    {"-ReadHistoryCostsChange", Arity::One, "option -ReadHistoryCostsChange requires an argument",
     [](P& p, Arg a, Arg) { p.readHistoryCostsChange = true; p.readHistoryCostsChangeFile = a; }},
    {"-WriteHistoryCostsChange", Arity::One,
     "option -WriteHistoryCostsChange requires an argument",
     [](P& p, Arg a, Arg) { p.writeHistoryCostsChange = true; p.writeHistoryCostsChangeFile = a; }},
    {"-ReadRunState", Arity::One, "option -ReadRunState requires an argument",
     [](P& p, Arg a, Arg) { p.readRunStateFile = a; }},
    {"-WriteRunState", Arity::One, "option -WriteRunState requires an argument",
     [](P& p, Arg a, Arg) { p.writeRunStateFile = a; }},
    {"-WritePl", Arity::One, "option -WritePl requires an additional argument",
     [](P& p, Arg a, Arg) { p.writeNewPL = true; p.writeNewPLFile = a; }},
    {"-UpdatePl", Arity::One, "option -UpdatePL requires an additional argument",
     [](P& p, Arg a, Arg) { p.readNewPL = true; p.readNewPLFile = a; }},
    {"-plSol", Arity::One, "option -plSol requires an argument",
     [](P& p, Arg a, Arg) { p.PLSolFile = a; }},
    {"-summary", Arity::One, "option -summary requires an argument",
     [](P& p, Arg a, Arg) { p.summaryFile = a; }},
    {"-hotNets", Arity::One, "option -hotNets requires an argument",
     [](P& p, Arg a, Arg) { p.hotNetsFile = a; }},
    {"-maxRipIter", Arity::One, "option -maxRipIter requires an argument",
     [](P& p, Arg a, Arg) {
         p.maxRipIter = toUnsigned(a);
         // Giving the option is what counts, not its value: even the default 4294967295 written
         // out turns the stall rule off.
         p.stopWhenStalled = false;
     }},
    {"-maxNonImprove", Arity::One, "option -maxNonImprove requires an argument",
     [](P& p, Arg a, Arg) {
         p.maxNonimprovingIter = toUnsigned(a);
         p.stopWhenStalled = false;
     }},
    {"-maxGreedyIter", Arity::One, "option -maxGreedyIter requires an argument",
     [](P& p, Arg a, Arg) { p.maxGreedyIter = toUnsigned(a); }},
    {"-searchWeight", Arity::One, "option -searchWeight requires an argument",
     [](P& p, Arg a, Arg) { p.searchWeight = toReal(a); }},
    {"-greedyCorridor", Arity::One, "option -greedyCorridor requires an argument",
     [](P& p, Arg a, Arg) { p.greedyCorridor = toUnsigned(a); }},
    {"-ripUpNets", Arity::One, "option -ripUpNets requires an argument",
     [](P& p, Arg a, Arg) { p.ripUpNets = toUnsigned(a); }},
    {"-harshness", Arity::One, "option -harshness requires an argument",
     [](P& p, Arg a, Arg) { p.harshness = toUnsigned(a); }},
    {"-timeOut", Arity::One, "option -timeOut requires an argument",
     [](P& p, Arg a, Arg) {
         // Read as a whole number: 12.5 gives 12, and text without leading digits gives 0.
         p.timeOut = static_cast<double>(std::strtol(a, nullptr, 10));
         p.stopWhenStalled = false;
     }},
    {"-viaFactor", Arity::One, "option -viaFactor requires an argument",
     [](P& p, Arg a, Arg) { p.viaFactor = toReal(a); }},
    {"-histInc", Arity::One, "option -histInc requires an argument",
     [](P& p, Arg a, Arg) { p.historyIncrement = static_cast<float>(toReal(a)); }},
    {"-epsilon", Arity::One, "option -epsilon requires an argument",
     [](P& p, Arg a, Arg) { p.epsilon = toReal(a); }},
    {"-NoEpsilonSharing", Arity::None, nullptr, [](P& p, Arg, Arg) { p.epsilonSharing = false; }},
    {"-random", Arity::OptionalSeed, nullptr,
     [](P& p, Arg a, Arg) {
         p.random = true;
         // The generator is in use by default with a fixed seed, so this option really chooses the
         // seed: the given one, or the clock when there is none.
         p.seedFromClock = !a;
         p.seed = a ? static_cast<int64_t>(std::strtoll(a, nullptr, 10))
                    : static_cast<int64_t>(std::time(nullptr));
     }},
    {"-cpuClock", Arity::None, nullptr, [](P& p, Arg, Arg) { p.cpuClock = true; }},
    {"-rCap", Arity::One, "option -rCap requires an argument",
     [](P& p, Arg a, Arg) { p.ratioCap = toReal(a); }},
    {"-stuckIter", Arity::One, "option -stuckIter requires an argument",
     [](P& p, Arg a, Arg) { p.stuckIter = toUnsigned(a); }},
    {"-BFSCostIter", Arity::One, "option -BFSCostIter requires an argument",
     [](P& p, Arg a, Arg) { p.BFSCostIter = toUnsigned(a); }},
    {"-BFSCostThres", Arity::One, "option -BFSCostThres requires an argument",
     [](P& p, Arg a, Arg) { p.BFSCostThres = toUnsigned(a); }},
};

// Real values price edges, vias and a net's own edges, remove capacity and
// bound rip-up periods. Beyond this bound no design means them, and below it
// no sum of costs over a route can leave the finite range.
const double maxRealValue = 1e6;
// The wording of the range that saneReal tests, for the command line and the contest options file
// alike; change it together with maxRealValue.
const std::string saneRange = "a number from 0 to 1000000";

// NaN and both infinities fail here, although strtod reads them as numbers.
bool saneReal(double value) {
    return std::isfinite(value) && value >= 0.0 && value <= maxRealValue;
}

// An empty text when the whole argument is a number from 0 to maxRealValue.
std::string realProblem(const char* option, const char* text) {
    // strtod stops at the first character it cannot use. An empty argument leaves end at text, and
    // 1.5x leaves it at the x, so both are refused rather than read as 0 and 1.5.
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end != text && *end == '\0' && saneReal(value)) return "";
    return std::string("option ") + option + " takes " + saneRange + ", not `" + text + "'";
}

// The progress check runs every stuckIter iterations: 0 is no period.
std::string periodProblem(const char* option, const char* text) {
    // Uses the same conversion as the option's apply, so what is tested is what will be stored:
    // both 0 and a text without digits give 0 and are refused.
    if (toUnsigned(text) != 0) return "";
    return std::string("option ") + option + " takes a period of at least 1 iteration, not `" +
           text + "'";
}

// Pairs an option with the test its argument must pass before apply sees it. The test returns the
// message to print, or an empty text.
struct ValueCheck {
    const char* name;
    std::string (*problem)(const char* option, const char* text);
};

const ValueCheck valueChecks[] = {
    {"-viaFactor", realProblem}, {"-epsilon", realProblem},           {"-histInc", realProblem},
    {"-rCap", realProblem},      {"-PinBlockageFactor", realProblem}, {"-stuckIter", periodProblem},
};

// What is wrong with an option's value; empty when nothing is.
std::string valueProblem(const char* option, const char* text) {
    for (const ValueCheck& check : valueChecks)
        if (std::string(option) == check.name) return check.problem(option, text);
    // Options without a row are not judged here. The ranges of -harshness and -searchWeight are
    // tested in parseCommandLine, after the value has been stored.
    return "";
}

// Names must match exactly, case included, which is why -ElevateBuffers and -elevateBuffers have a
// row each. The result points into the static table and stays valid for the whole run.
const OptionEntry* findOption(const std::string& name) {
    for (const OptionEntry& option : optionTable)
        if (name == option.name) return &option;
    return nullptr;
}

bool isHelp(const std::string& arg) { return arg == "-h" || arg == "-help"; }

// The banner printed before the command line is read names the version and
// the build; asking for them ends the run there.
bool isVersion(const std::string& arg) { return arg == "-version" || arg == "--version"; }

// The outputs written only after routing, which a run that stops after
// initialization leaves unwritten.
std::string outputsAfterRouting(const TarvoParams& p) {
    // -WritePinCaps counts as lost only together with -debugCapMode; alone, its report is the very
    // output the run stops after.
    const struct {
        bool requested;
        const char* option;
    } outputs[] = {
        {p.debugCapMode && p.writePinCaps, "-WritePinCaps"},
        {p.writeCongestion, "-writeCongestion"},
        {!p.congestionFile.empty(), "-writeCongestionEst"},
        {p.writeHistoryCostsChange, "-WriteHistoryCostsChange"},
        {p.writeSubNetState, "-WriteSubNetState"},
        {!p.writeRunStateFile.empty(), "-WriteRunState"},
        {!p.outputFile.empty(), "-o"},
        {!p.congMapFile.empty(), "-plot"},
        {p.writeNewPL, "-WritePl"},
        {!p.hotNetsFile.empty(), "-hotNets"},
    };
    std::string list;
    for (const auto& output : outputs)
        if (output.requested) list += (list.empty() ? "" : ", ") + std::string(output.option);
    return list;
}

// Ends the run for a wrong command line or contest options file: the message comes first, then the
// usage text, whose end is the end of the process with status 1.
[[noreturn]] void fail(const std::string& message, const char* exename) {
    std::cout << message << std::endl;
    TarvoParams::usage(exename, 1);
}

}  // namespace

// Gives the bare defaults: no grid mode is chosen yet and the generator is not seeded, since both
// happen only in the constructor that reads a command line.
TarvoParams::TarvoParams() { setDefault(); }

// The order of the steps matters. Options overwrite defaults, `given` must be copied before
// reconcile changes the fields, and the contest options file comes after reconcile so that nothing
// overrules its values. The generator is seeded once all checks have passed.
TarvoParams::TarvoParams(int argc, char** argv) {
    setDefault();
    parseCommandLine(argc, argv);
    // parseCommandLine does not return when argc is below 2, so argv[1] exists from here on.
    checkCombination(argc > 0 ? argv[0] : nullptr, isGrFile(argv[1]));
    given = GivenOptions{twoD, twoPointFiveD, threeD, layerAssign, historyIncrement, maxGreedyIter};
    reconcile();
    if (useVemoParams) readVemoParams(argv[0]);
    // Has to wait for the final grid mode: before reconcile, twoD is still false in a run with
    // default options, and the check would refuse it.
    checkRunStateCombination(argc > 0 ? argv[0] : nullptr);
    seedGenerator();
}

// Takes argv[1] as the design file, unless it asks for help or the version, and the rest as
// options. A wrong option ends the run at once, so when this returns each option has been applied.
void TarvoParams::parseCommandLine(int argc, char** argv) {
    const char* exename = argc > 0 ? argv[0] : nullptr;
    if (argc < 2) usage(exename, 1);
    if (isHelp(argv[1])) usage(exename, 0);
    if (isVersion(argv[1])) tarvo::endRun(0);
    // Each case below moves i past the arguments it used, so the increment lands on the next
    // option.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (isHelp(arg)) usage(exename, 0);
        if (isVersion(arg)) tarvo::endRun(0);
        const OptionEntry* option = findOption(arg);
        if (!option) fail("unknown commandline option `" + arg + "'", exename);
        // The number of elements after the option: with argc 5 and i 3, only argv[4] is left, so
        // left is 1.
        const int left = argc - 1 - i;
        switch (option->arity) {
            case Arity::None:
                option->apply(*this, nullptr, nullptr);
                break;
            case Arity::One: {
                if (left < 1) fail(option->missingMessage, exename);
                // The value is tested before apply runs, so a refused one never reaches a field.
                const std::string problem = valueProblem(option->name, argv[i + 1]);
                if (!problem.empty()) fail(problem, exename);
                option->apply(*this, argv[i + 1], nullptr);
                i += 1;
                break;
            }
            case Arity::Two:
                if (left < 2) fail(option->missingMessage, exename);
                option->apply(*this, argv[i + 1], argv[i + 2]);
                i += 2;
                break;
            case Arity::OptionalSeed: {
                // The count is tested first because argv[argc] is null and must not be read
                // through. A following element that begins with a dash is taken as the next
                // option, so a negative seed cannot be given.
                const bool hasSeed = left >= 1 && argv[i + 1][0] != '-';
                option->apply(*this, hasSeed ? argv[i + 1] : nullptr, nullptr);
                if (hasSeed) i += 1;
                break;
            }
        }
        // Tested on the field after every option, so the run ends at the option that broke the
        // range. The field is unsigned: -1 has become 4294967295 and is refused too.
        if (harshness > 100)
            fail("Please specify a percentage between 0 and 100, inclusive.", exename);
        // Comparisons with NaN are false, so the negated form refuses it where `< 1.0 || > 1e6`
        // would let it pass. Text without a number has been converted to 0 and fails as well.
        if (!(searchWeight >= 1.0 && searchWeight <= 1e6))  // NaN too
            fail("option -searchWeight needs a number from 1 to 1000000", exename);
    }
}

// Refuses, before any input is read, a run without a placement and a run
// that would stop before writing an output it was asked for.
void TarvoParams::checkCombination(const char* exename, bool grDesign) const {
    // The placement options are examined only for a .gr design, and that comes first, so a .gr run
    // with such options gets this message.
    const std::string placementProblem = grDesign ? grPlacementOptionsProblem(*this) : "";
    if (!placementProblem.empty()) fail(placementProblem, exename);
    if (PLSolFile.empty() && !grDesign)
        fail("please specify a placement solution file with -plSol", exename);
    // Only these two options end a run early, so other runs have no output to lose.
    if (!debugCapMode && !writePinCaps) return;
    const std::string unwritten = outputsAfterRouting(*this);
    if (unwritten.empty()) return;
    // With both options set, the message names -debugCapMode and lists -WritePinCaps among the
    // lost outputs. With -WritePinCaps and -o, it names -WritePinCaps and lists -o.
    fail(std::string(debugCapMode ? "-debugCapMode ends the run after initialization"
                                  : "-WritePinCaps ends the run after the pin-capacity report") +
             ", so these requested outputs would not be written: " + unwritten,
         exename);
}

// The run state holds layered routes of the default flow: two-dimensional
// routing, then layer assignment by walks. It replaces the other state files.
void TarvoParams::checkRunStateCombination(const char* exename) const {
    const bool reads = !readRunStateFile.empty();
    if (!reads && writeRunStateFile.empty()) return;
    // When both options are given, the messages name -ReadRunState.
    const char* option = reads ? "-ReadRunState" : "-WriteRunState";
    // Only reading conflicts with the other state files; a run may start from them and write a run
    // state.
    if (reads && (readSubNetState || readHistoryCostsChange))
        fail("-ReadRunState carries the routes and history costs itself: it cannot be combined "
             "with -ReadSubNetState or -ReadHistoryCostsChange",
             exename);
    // Capacities that follow the pins (-PinBlockageFactor) would change with every move.
    const struct {
        // Each row is a departure from the default flow, judged on the reconciled fields. Since
        // -threeD has cleared twoD by now, the first row catches it.
        bool set;
        const char* option;
    } others[] = {{!twoD, "-twoPointFiveD or -threeD"}, {!layerAssign, "-noLayerAssign"},
                  {minVias, "-minVias"},                {initialSteiner, "-initialSteiner"},
                  {inevitable, "-inevitable"},          {initialRouteOnly, "-initialRouteOnly"},
                  {pinBlockageFactor > 0, "-PinBlockageFactor"}};
    const char* other = nullptr;
    // The first row that is set wins, so the order of the rows matters: -threeD also clears
    // layerAssign, and must be reported as the grid mode, not as -noLayerAssign.
    for (const auto& o : others)
        if (o.set && !other) other = o.option;
    if (other)
        fail(std::string(option) + " needs the default flow (two-dimensional routing, then layer "
             "assignment): it cannot be combined with " + other,
             exename);
}

// Turns the requested options into a consistent set with exactly one grid mode. Later blocks
// overrule earlier ones, so the congestion estimate and the pin-capacity report get a 2-d grid
// whatever mode was asked for.
void TarvoParams::reconcile() {
    // With the default limits 0.1 and 6.1, -histInc 10 becomes 6.1. With -noAdjust it stays 10.
    if (histAdjust) {
        if (historyIncrement < historyIncMin) historyIncrement = historyIncMin;
        if (historyIncrement > historyIncMax) historyIncrement = historyIncMax;
    }
    // -threeD wins over both other modes: -twoD -threeD leaves only threeD set, without layer
    // assignment.
    if (threeD) {
        twoD = twoPointFiveD = false;
        layerAssign = false;
    } else if (!twoD && !twoPointFiveD) {
        // No mode was requested, so the run gets the default.
        twoD = true;
    } else if (twoD && twoPointFiveD) {
        std::cout << "Multiple routing grid options selected - routing in 2.5D." << std::endl;
        twoD = false;
    }
    // Has to follow the choice of the grid mode, as it replaces the result, and it also drops
    // layer assignment and greedy iterations.
    if (writeCongestionEst) {
        twoD = true;
        twoPointFiveD = threeD = false;
        layerAssign = false;
        maxGreedyIter = 0;
    }
    // The pin-capacity report is two-dimensional; clearing threeD as well keeps
    // exactly one grid mode set when -threeD was also given.
    if (writePinCaps) {
        twoPointFiveD = threeD = false;
        twoD = true;
    }
}

// The contest options file: option tokens with values, anything else
// between them skipped. Read last, so its values win over the command line.
void TarvoParams::readVemoParams(const char* exename) {
    InputFile file(VemoParamsFile);
    if (!file.isOpen()) {
        // Comes before the general message because fail does not return.
        file.stopIfRefused();
        fail("Cannot open `" + VemoParamsFile + "' for reading.", exename);
    }
    std::string text;
    // The reader takes over the open file. The text is gathered whole, with a newline put back
    // after each line, so that an option and its value may stand on different lines and lines can
    // still be counted.
    for (BookshelfReader in(std::move(file)); !in.atEnd();) {
        text += in.restOfLine();
        text += '\n';
    }

    // pos is the next unread character and line is the line it stands on, counted from 1. Code
    // that moves pos over a newline must count it, or the messages name the wrong line.
    size_t pos = 0;
    unsigned line = 1;
    // Moves to the first character that satisfies stop, or to the end of the text, so callers must
    // expect pos to equal text.size().
    auto skipTo = [&](bool (*stop)(char)) {
        while (pos < text.size() && !stop(text[pos])) {
            if (text[pos] == '\n') ++line;
            ++pos;
        }
    };
    auto isDash = [](char c) { return c == '-'; };
    // The cast is needed because std::isspace is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto isNotSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) == 0; };
    // A value that cannot be read would leave the option half set: reject it.
    auto readNumber = [&](const std::string& token, auto convert) {
        // Kept before the blanks are skipped: the value may stand on a later line, but the message
        // should point to the option.
        const unsigned optionLine = line;
        skipTo(isNotSpace);
        // At the end of the text this points to the terminating zero, so the conversion uses
        // nothing and the value is reported as missing.
        const char* start = text.c_str() + pos;
        char* end = nullptr;
        const auto value = convert(start, &end);
        if (end == start)
            fail("Missing value for " + token + " in `" + VemoParamsFile + "', line " +
                     std::to_string(optionLine),
                 exename);
        // Moves past the number only. The blanks before it have been skipped already, so no
        // newline is jumped over and line stays right. For 12abc the letters remain and the main
        // loop skips them.
        pos += static_cast<size_t>(end - start);
        return value;
    };
    // A whole number that fits 32 bits; anything else (a sign, too many
    // digits) would wrap, and is refused.
    auto readCount = [&](const std::string& token) {
        const unsigned optionLine = line;
        const uint64_t value = readNumber(token, [](const char* s, char** end) {
            // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE
            // would look like a new one.
            errno = 0;
            const unsigned long long v = std::strtoull(s, end, 10);
            // strtoull accepts a sign and wraps a negative number, so the first character must be
            // a digit. Blanks are already skipped, so *s is where the value begins.
            const bool signless = std::isdigit(static_cast<unsigned char>(*s));
            // Overflow and signs both give the largest 64-bit value, which the one test below
            // refuses along with plain numbers such as 4294967296.
            return errno == ERANGE || !signless ? ~uint64_t(0) : uint64_t(v);
        });
        if (value > 0xFFFFFFFFu)
            fail(token + " in `" + VemoParamsFile + "', line " + std::to_string(optionLine) +
                     " takes a whole number from 0 to 4294967295",
                 exename);
        return uint32_t(value);
    };
    auto readReal = [](const char* s, char** end) { return std::strtod(s, end); };

    while (true) {
        // A dash starts a token wherever it stands, even inside a word: a-b gives the token -b,
        // which is then refused as not recognized.
        skipTo(isDash);
        // Tested after the skip, so trailing text without a dash ends the loop quietly.
        if (pos >= text.size()) break;
        const size_t tokenStart = pos;
        skipTo(isSpace);
        const std::string token = text.substr(tokenStart, pos - tokenStart);
        if (token == "-maxGreedyIter") {
            // `given` was filled before this file was read, so it is updated as well; otherwise
            // the run summary would show the command line's value as the requested one.
            maxGreedyIter = given.maxGreedyIter = readCount(token);
        } else if (token == "-minBends") {
            minBends = true;
        } else if (token == "-maxRipIter") {
            maxRipIter = readCount(token);
            stopWhenStalled = false;
        } else if (token == "-PinBlockageFactor") {
            const unsigned optionLine = line;
            pinBlockageFactor = readNumber(token, readReal);
            // The field is already set here, which does no harm because fail ends the run. This
            // catches negative numbers, NaN and infinities, which strtod converts without
            // complaint.
            if (!saneReal(pinBlockageFactor))
                fail(token + " in `" + VemoParamsFile + "', line " + std::to_string(optionLine) +
                         " takes " + saneRange,
                     exename);
        } else if (token == "-twoD") {
            twoD = given.twoD = true;
            // reconcile has already run and is not repeated, so the other two modes must be
            // cleared here to keep exactly one set.
            twoPointFiveD = threeD = given.twoPointFiveD = given.threeD = false;
        } else {
            // A token holds no newline, so line is still the line it stands on.
            fail(token + " in `" + VemoParamsFile + "', line " + std::to_string(line) +
                     " is not recognized",
                 exename);
        }
    }
}

void TarvoParams::seedGenerator() const {
    // srand48 seeds the drand48 family for the whole process. It uses only 32 bits of the seed, so
    // seeds that differ by a multiple of 4294967296 give the same sequence.
    if (random) srand48(static_cast<long>(seed));
}

// The plain fields have no initializers in the class, so a new one must get its default here or it
// would be read uninitialized.
void TarvoParams::setDefault() {
    layerAssign = true;
    minVias = false;
    labyrinth = false;
    initialSteiner = false;
    // Already on, so -minBends only confirms it.
    minBends = true;
    histAdjust = true;
    random = true;
    extendBox = false;
    inevitable = false;
    weakCostFunction = false;
    epsilonSharing = true;
    // All three false means that no mode was requested; reconcile relies on this to tell a default
    // run from an explicit -twoD, and then sets twoD.
    twoD = twoPointFiveD = threeD = false;
    allowRebuild = true;
    initialRouteOnly = false;
    writeCongestion = false;
    writeCongestionEst = false;
    writePinCaps = false;
    readBuffer = readBufferPrevSol = readBufferDie = false;
    readSubNetState = writeSubNetState = false;
    readHistoryCostsChange = writeHistoryCostsChange = false;
    readNewPL = writeNewPL = false;
    // The largest 32-bit value, in practice no limit: unless an option changes this, the stall
    // rule or the time limit ends rip-up.
    maxRipIter = 4294967295u;
    maxGreedyIter = 1;
    greedyCorridor = 0;
    searchWeight = 1.0;
    maxNonimprovingIter = 4294967295u;
    stopWhenStalled = true;
    ripUpNets = 2;
    harshness = 0;
    timeOut = 84600.0;
    viaFactor = 1.0;
    ratioCap = 20.0;
    // GivenOptions repeats this default and those of maxGreedyIter and layerAssign, so change them
    // together.
    historyIncrement = 1.6f;
    historyIncMin = 0.1f;
    historyIncMax = 6.1f;
    epsilon = 1.0;
    bendCost = 1.0;
    outputFile.clear();
    congMapFile.clear();
    congestionFile.clear();
    PLSolFile.clear();
    writePinCapsFile.clear();
    bufferFile.clear();
    bufferGRFile.clear();
    bufferDieFile.clear();
    bufferDieType.clear();
    readSubNetFile.clear();
    writeSubNetFile.clear();
    readHistoryCostsChangeFile.clear();
    writeHistoryCostsChangeFile.clear();
    readNewPLFile.clear();
    writeNewPLFile.clear();
    summaryFile.clear();
    hotNetsFile.clear();
    stuckIter = 16;
    BFSCostIter = 64;
    BFSCostThres = 128;
    // A fixed seed, so runs without -random draw the same sequence each time.
    seed = 1206737854;
    seedFromClock = false;
    debugCapMode = false;
    bufferDieCapacity = bufferDieWidth = bufferDieSpacing = -1;
    elevateBuffers = false;
    pinBlockageFactor = 0.0;
    cpuClock = false;
    useVemoParams = false;
    VemoParamsFile.clear();
    given = GivenOptions();
}

// Shows the fields as they are after reconciliation, not as requested. std::left stays in force on
// std::cout afterwards, while setw holds for one item and has to be repeated.
void TarvoParams::print() const {
    std::cout << std::left << "\n" << std::setw(40) << "Tarvo parameters:" << "\n";
    // A generic lambda, so texts and numbers share one layout: the label in 40 columns, the value
    // in 16.
    auto line = [](const char* label, auto value) {
        std::cout << std::setw(40) << label << std::setw(16) << value << "\n";
    };
    // Relies on exactly one mode being set; with none set, as after the default constructor, it
    // would print 3-d.
    line("Routing Grid: ", twoD ? "2-d" : twoPointFiveD ? "2.5-d" : "3-d");
    line("Layer assignment: ", layerAssign ? "true" : "false");
    if (layerAssign && minVias) line("  Fewest vias per net: ", "true");
    line("Minimize 2-d bends: ", minBends ? "true" : "false");
    // The two leading blanks and a width of 38 add up to 40, so the value lines up with the
    // others.
    if (minBends)
        std::cout << "  " << std::setw(38) << "Bend cost:  " << std::setw(16) << bendCost << "\n";
    line("Maximum RRR iterations: ", maxRipIter);
    line("Maximum greedy iterations: ", maxGreedyIter);
    // This line and the next appear only when the value differs from the default, so a default
    // run's report does not mention them.
    if (greedyCorridor) line("  Greedy corridor (gcells): ", greedyCorridor);
    if (searchWeight != 1.0) line("Search bound weight: ", searchWeight);
    line("Pin Blockage Factor: ", pinBlockageFactor);
    std::cout << std::endl;
}

void TarvoParams::usage(const char* exename, int status) {
    // The name is null when the process was started with an empty argument list, and streaming a
    // null pointer is undefined, hence the fallback.
    std::cout << "Usage: " << (exename ? exename : "Tarvo") << " <filename.aux> [options]\n"
              << "\n"
              << "Available options:\n"
              << "  -h or -help                    Print this message and exit\n"
              << "  -o <filename>                  Save routes in <filename>\n"
              << "  -plSol <filename>              Loads the placement solution file stored in "
                 "<filename>\n"
              << "                                 (required)\n"
              << "  -maxRipIter <uint>             Maximum rip-up and re-route iterations\n"
              << "  -maxGreedyIter <uint>          Sets <uint> to be the maximum number of greedy "
                 "iterations\n"
              << "  -minBends                      Minimize bends in 2-d or 2.5-d routing\n"
              << "  -twoD                          Use 2-d grid for routing (default)\n"
              << "  -twoPointFiveD                 Use 2.5-d grid for routing\n"
              << "  -threeD                        Use 3-d grid for routing\n"
              << "  -PinBlockageFactor <double>    Set the local pin blockage factor (default 0.0)\n"
              << "\n"
              << "****************************** Vemo 2012 Contest Mode "
                 "************************************\n"
              << "  -Vemo12Options <filename>       Uses the parameter set for Vemo 2012 stored in "
                 "<filename>\n"
              << "\n"
              << " ==> -maxGreedyIter <unsigned> -minBends -twoD -maxRipIter <unsigned> "
                 "-PinBlockageFactor <double>\n"
              << std::endl;
    // Does not return, which keeps the [[noreturn]] promise that fail and parseCommandLine build
    // on.
    tarvo::endRun(status);
}
