#pragma once
// The files a run reads and the files it writes, checked once the .aux file
// has named the design's files and before anything is written or routed: an
// output never replaces an input or another output of the run. Files are
// compared by what they are, not by how they are spelled ("./a", "a" and a
// link to it are one file). One overlap is kept: a state file read at the
// start and written back at the end by its own pair of options, as a
// placer's loop keeps one file; the write-then-rename makes that safe.

#include <string>
#include <vector>

#include "core/TarvoParams.h"

// Ends the run with a message naming both options and both paths when an
// output names an input or another output. `listedFiles` are the files the
// .aux file lists, as opened (with the .aux file's folder).
void checkRunFiles(const TarvoParams& params, const std::string& auxFile,
                   const std::vector<std::string>& listedFiles);
