#pragma once
// A JSON document built in memory, one member a line: objects and arrays
// are opened and closed in order, members of objects named by their key
// (the key is ignored inside arrays). Text is escaped for JSON, and bytes
// that are not UTF-8 become U+FFFD, so any file name yields a valid document.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `text` as a JSON string literal, quotes included.
std::string jsonQuoted(std::string_view text);

class JsonWriter {
public:
    void openObject(std::string_view key = {});
    void closeObject();
    void openArray(std::string_view key = {});
    void closeArray();
    void string(std::string_view key, std::string_view value);
    void integer(std::string_view key, uint64_t value);
    void signedInteger(std::string_view key, int64_t value);
    // Shortest text that reads back as the same double; null when not finite.
    void number(std::string_view key, double value);
    void number(std::string_view key, float value);  // shortest for a float
    void boolean(std::string_view key, bool value);

    // The document, ended by a newline once every object and array is closed.
    const std::string& text() const { return out; }

private:
    void startValue(std::string_view key);
    void close(char bracket);

    std::string out;
    struct Level {
        bool inArray;
        bool empty;
    };
    std::vector<Level> levels;
};
