#include "io/run_files.h"

#include <sys/stat.h>

#include <cctype>

#include "core/fatal_error.h"
#include "io/gr_file.h"

namespace {

// A file of the run: its path as given and the option (or the .aux file)
// that names it. `readBack` is the option whose input this output may
// replace: the read half of its own pair.
struct RunFile {
    std::string path;
    std::string role;
    const char* readBack = "";
};

// What a path names. An existing file is known by its device and inode; a
// name not yet taken by its folder and its last component.
struct Identity {
    bool exists = false, device = false;
    dev_t dev = 0;
    ino_t ino = 0;
    bool folderExists = false;
    dev_t folderDev = 0;
    ino_t folderIno = 0;
    std::string name;  // the last component, or the whole path when the folder is missing
};

Identity identify(const std::string& path) {
    Identity id;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        id.exists = true;
        id.device = S_ISCHR(info.st_mode);
        id.dev = info.st_dev;
        id.ino = info.st_ino;
        return id;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    id.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (stat(folder.c_str(), &info) == 0) {
        id.folderExists = true;
        id.folderDev = info.st_dev;
        id.folderIno = info.st_ino;
    } else {
        id.name = path;  // never written: the write fails, so spelling will do
    }
    return id;
}

bool sameFile(const Identity& a, const Identity& b) {
    if (a.exists || b.exists) return a.exists && b.exists && a.dev == b.dev && a.ino == b.ino;
    return a.folderExists == b.folderExists && a.folderDev == b.folderDev &&
           a.folderIno == b.folderIno && a.name == b.name;
}

std::vector<RunFile> inputsOf(const TarvoParams& p, const std::string& auxFile,
                              const std::vector<std::string>& listedFiles) {
    std::vector<RunFile> inputs = {{auxFile, isGrFile(auxFile) ? "the .gr design" : "the .aux file"}};
    for (const std::string& listed : listedFiles) inputs.push_back({listed, "listed in `" + auxFile + "'"});
    if (!p.PLSolFile.empty()) inputs.push_back({p.PLSolFile, "-plSol"});
    if (p.readNewPL) inputs.push_back({p.readNewPLFile, "-UpdatePl"});
    if (p.readSubNetState) inputs.push_back({p.readSubNetFile, "-ReadSubNetState"});
    if (p.readHistoryCostsChange)
        inputs.push_back({p.readHistoryCostsChangeFile, "-ReadHistoryCostsChange"});
    if (!p.readRunStateFile.empty()) inputs.push_back({p.readRunStateFile, "-ReadRunState"});
    if (p.useVemoParams) inputs.push_back({p.VemoParamsFile, "-Vemo12Options"});
    return inputs;
}

// The overflow reports go to the working folder under an iteration's number.
bool isIterationReport(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string head = "after_iter_", tail = ".dat";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    for (size_t k = head.size(); k < name.size() - tail.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(name[k]))) return false;
    return true;
}

std::vector<RunFile> outputsOf(const TarvoParams& p, const std::vector<RunFile>& inputs) {
    std::vector<RunFile> outputs;
    if (!p.outputFile.empty()) outputs.push_back({p.outputFile, "-o"});
    if (!p.congMapFile.empty()) outputs.push_back({p.congMapFile + ".xpm", "-plot"});
    if (p.writeNewPL) outputs.push_back({p.writeNewPLFile, "-WritePl"});
    if (p.writeSubNetState)
        outputs.push_back({p.writeSubNetFile, "-WriteSubNetState", "-ReadSubNetState"});
    if (p.writeHistoryCostsChange)
        outputs.push_back(
            {p.writeHistoryCostsChangeFile, "-WriteHistoryCostsChange", "-ReadHistoryCostsChange"});
    if (!p.writeRunStateFile.empty())
        outputs.push_back({p.writeRunStateFile, "-WriteRunState", "-ReadRunState"});
    if (!p.congestionFile.empty()) outputs.push_back({p.congestionFile, "-writeCongestionEst"});
    if (p.writePinCaps) outputs.push_back({p.writePinCapsFile, "-WritePinCaps"});
    if (!p.summaryFile.empty()) outputs.push_back({p.summaryFile, "-summary"});
    if (!p.hotNetsFile.empty()) outputs.push_back({p.hotNetsFile, "-hotNets"});
    if (p.writeCongestion) {
        // Of the numbered reports, only those another file of the run is named like can clash.
        std::vector<RunFile> reports = {{"cong_after_initial.dat", "-writeCongestion"}};
        auto namedLikeReports = [&reports](const std::vector<RunFile>& files) {
            for (const RunFile& f : files)
                if (isIterationReport(f.path))
                    reports.push_back({f.path.substr(f.path.rfind('/') + 1), "-writeCongestion"});
        };
        namedLikeReports(inputs);
        namedLikeReports(outputs);
        outputs.insert(outputs.end(), reports.begin(), reports.end());
    }
    return outputs;
}

std::string named(const RunFile& f) { return f.role + " `" + f.path + "'"; }

}  // namespace

void checkRunFiles(const TarvoParams& params, const std::string& auxFile,
                   const std::vector<std::string>& listedFiles) {
    const std::vector<RunFile> inputs = inputsOf(params, auxFile, listedFiles);
    const std::vector<RunFile> outputs = outputsOf(params, inputs);
    std::vector<Identity> inputIds, outputIds;
    for (const RunFile& f : inputs) inputIds.push_back(identify(f.path));
    for (const RunFile& f : outputs) outputIds.push_back(identify(f.path));

    for (size_t o = 0; o < outputs.size(); ++o) {
        // A device replaces nothing: /dev/null may take several outputs.
        if (outputIds[o].device) continue;
        for (size_t i = 0; i < inputs.size(); ++i)
            if (outputs[o].readBack != inputs[i].role && sameFile(outputIds[o], inputIds[i]))
                tarvo::fatalError("Error: " + named(outputs[o]) + " names an input of the run, `" +
                                  inputs[i].path + "' (" + inputs[i].role +
                                  "); an output never replaces an input");
        for (size_t k = 0; k < o; ++k)
            if (sameFile(outputIds[o], outputIds[k]))
                tarvo::fatalError("Error: " + named(outputs[k]) + " and " + named(outputs[o]) +
                                  " name the same file; each output needs a file of its own");
    }
}
