#pragma once
// The lines of a .gr file as lists of fields. The form is line-based: a pin
// with or without its layer, or a capacity adjustment with or without its
// layers, is told apart by its number of fields, so the reader takes one
// line at a time, skipping empty lines and '#' comments, and splits it at
// blanks into views of the tokenizer's buffer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/bookshelf_reader.h"

class GrLines {
public:
    explicit GrLines(const std::string& path) : in(path) {}

    const BookshelfReader& reader() const { return in; }
    // The next line with a field; false at the end of the file.
    bool next();
    // The next line with a field, which must exist: the end of the file is
    // an error naming `what' was expected.
    void require(const char* what);

    unsigned line() const { return lineNumber; }
    size_t size() const { return fields.size(); }
    std::string_view operator[](size_t k) const { return fields[k]; }
    // The whole line, for messages.
    std::string_view text() const { return lineText; }

    // Field k as an unsigned integer of at most `most'.
    uint64_t number(size_t k, const char* what, uint64_t most) const;
    // The line must have `count' fields (or, when given, `other' fields).
    void requireFields(size_t count, const char* what, size_t other = 0) const;
    // The line must start with the given words.
    void requireWords(const char* first, const char* second, const char* what) const;

    [[noreturn]] void fail(const std::string& what) const { in.failAtLine(lineNumber, what); }
    [[noreturn]] void failAt(unsigned atLine, const std::string& what) const {
        in.failAtLine(atLine, what);
    }

private:
    BookshelfReader in;
    std::vector<std::string_view> fields;
    std::string_view lineText;
    unsigned lineNumber = 0;
};
