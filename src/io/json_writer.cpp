// JSON text for the run summary: string escaping and the nesting of
// objects and arrays.

#include "io/json_writer.h"

#include <charconv>
#include <cmath>

#include "core/assertions.h"

namespace {

// Length of the well-formed UTF-8 sequence starting at text[i], 0 when the
// bytes there are not one (overlong forms, surrogates and code points above
// U+10FFFF included).
size_t utf8Length(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    size_t length;
    unsigned low = 0x80, high = 0xBF;  // range of the second byte
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong two-byte forms, 80 to BF are continuation bytes, and F5
    // upwards would pass U+10FFFF, so none of these can lead.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    // Four leads narrow the second byte: after E0 or F0 a lower one would be overlong, after ED a
    // higher one would encode a surrogate, and after F4 a higher one would exceed U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    // Has to come before the reads below, which would otherwise run past a sequence cut off at the
    // end of the text.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

void appendEscaped(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789abcdef";
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    if (c < 0x20) {
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    } else {
        out += char(c);
    }
}

}  // namespace

std::string jsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8Length(text, i);
        // Skipping a single byte lets reading resume at the next valid character: E2 82 followed
        // by 'A' becomes two replacements and then A.
        if (length == 0) {
            out += "\\ufffd";
            ++i;
        } else if (length == 1) {
            appendEscaped(out, static_cast<unsigned char>(text[i++]));
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out + "\"";
}

void JsonWriter::startValue(std::string_view key) {
    // The separator is written before a value, not after it, so no comma trails the last member. A
    // top-level value has no enclosing level and gets neither line break nor key.
    if (!levels.empty()) {
        if (!levels.back().empty) out += ',';
        out += '\n';
        out.append(2 * levels.size(), ' ');
        levels.back().empty = false;
        if (!levels.back().inArray) out += jsonQuoted(key) + ": ";
    }
}

void JsonWriter::close(char bracket) {
    TARVO_ASSERT(!levels.empty());
    // Read before the pop discards it. An empty container closes on its own line as {} or [];
    // otherwise the bracket is indented to the parent's depth, which is the level count after the
    // pop.
    const bool empty = levels.back().empty;
    levels.pop_back();
    if (!empty) {
        out += '\n';
        out.append(2 * levels.size(), ' ');
    }
    out += bracket;
    if (levels.empty()) out += '\n';
}

void JsonWriter::openObject(std::string_view key) {
    // Runs before the push, so that comma, indent and key are those of the enclosing level.
    startValue(key);
    out += '{';
    levels.push_back({false, true});
}

void JsonWriter::closeObject() {
    TARVO_ASSERT(!levels.empty() && !levels.back().inArray);
    close('}');
}

void JsonWriter::openArray(std::string_view key) {
    startValue(key);
    out += '[';
    levels.push_back({true, true});
}

void JsonWriter::closeArray() {
    TARVO_ASSERT(!levels.empty() && levels.back().inArray);
    close(']');
}

void JsonWriter::string(std::string_view key, std::string_view value) {
    startValue(key);
    out += jsonQuoted(value);
}

void JsonWriter::integer(std::string_view key, uint64_t value) {
    startValue(key);
    // The largest value has 20 digits. to_chars adds no terminator, so its returned end pointer
    // bounds the append.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonWriter::signedInteger(std::string_view key, int64_t value) {
    startValue(key);
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

namespace {

// Kept generic so a float is not widened first: 0.1f prints as 0.1, but as a double it would print
// 0.10000000149011612.
template <typename Real>
void appendReal(std::string& out, Real value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

void JsonWriter::number(std::string_view key, double value) {
    startValue(key);
    appendReal(out, value);
}

void JsonWriter::number(std::string_view key, float value) {
    startValue(key);
    appendReal(out, value);
}

void JsonWriter::boolean(std::string_view key, bool value) {
    startValue(key);
    out += value ? "true" : "false";
}
