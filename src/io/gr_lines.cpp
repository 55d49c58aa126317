// Line-by-line reading of .gr files: empty and comment lines skipped, fields
// split at blanks, numbers checked with the field they came from.

#include "io/gr_lines.h"
#include "io/shared_input_checks.h"

#include <charconv>

namespace {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool GrLines::next() {
    // The fields are views into the line last read, so each call drops the previous ones; at the
    // end of the file the list stays empty.
    fields.clear();
    while (!in.atEnd()) {
        lineText = in.restOfLine();
        lineNumber = in.tokenLine();
        // Both inner scans advance k, and a run of trailing blanks ends with start == k, so no
        // empty field arises: " a  b " gives "a" and "b".
        for (size_t k = 0; k < lineText.size();) {
            while (k < lineText.size() && isBlank(lineText[k])) ++k;
            const size_t start = k;
            while (k < lineText.size() && !isBlank(lineText[k])) ++k;
            if (k > start) fields.push_back(lineText.substr(start, k - start));
        }
        // Only a '#' opening the first field makes a comment; "3 4 # x" counts as four fields.
        if (!fields.empty() && fields[0][0] == '#') fields.clear();
        if (!fields.empty()) return true;
    }
    return false;
}

void GrLines::require(const char* what) {
    if (next()) return;
    in.failAtLine(in.tokenLine(), std::string("the file ends where ") + what + " should follow");
}

uint64_t GrLines::number(size_t k, const char* what, uint64_t most) const {
    // k is not checked against the field count, so callers establish the count first, for instance
    // with requireFields.
    return unsignedToken(fields[k], what, most, [&](const std::string& message) { fail(message); });
}

void GrLines::requireFields(size_t count, const char* what, size_t other) const {
    if (fields.size() == count || (other != 0 && fields.size() == other)) return;
    std::string expected = std::to_string(count);
    if (other != 0) expected += " or " + std::to_string(other);
    expected += count == 1 && other == 0 ? " field" : " fields";
    fail(std::string("expected ") + what + " (" + expected + ") but got " +
         quoted(lineText.substr(0, 80)));
}

void GrLines::requireWords(const char* first, const char* second, const char* what) const {
    // Needs a line from a successful next(), since fields[0] is read unchecked. Further words
    // after the required ones are accepted.
    if (fields[0] == first && (!second || (fields.size() > 1 && fields[1] == second))) return;
    fail(std::string("expected ") + what + " but got " + quoted(lineText.substr(0, 80)));
}
