/*
 * Parses a text by recursive descent into a tree of Value nodes and reports only success or
 * failure, with no message or position. read drives value, which picks a parser by the next
 * character, and array and object call back into value one level deeper. The parsers share one
 * cursor, pos, which only moves forward and is left just past what was taken. A Reader serves one
 * read into a fresh Value: pos is not reset, and items and members are added to what is already
 * there. After a failure the Value may be partly filled.
 */
#pragma once
// A strict JSON reader for the tests, written apart from the router's writer
// so that the two cannot share a mistake: the grammar of RFC 8259, numbers as
// doubles, \u escapes (surrogate pairs included) decoded to UTF-8.

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jsontest {

// kind tells which field holds the data. The other fields keep their defaults, and so does boolean
// for a parsed false.
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> members;
    bool duplicateKey = false;  // some object of the document repeats a key

    // A member by a path of keys; a null value when missing.
    const Value& at(const std::string& key) const {
        // One shared null serves every miss and outlives any document, so lookups chain:
        // at("a").at("b") without an "a" ends at this same null.
        static const Value missing;
        const auto it = members.find(key);
        return it == members.end() ? missing : it->second;
    }
};

class Reader {
public:
    explicit Reader(const std::string& text) : s(text) {}

    // False when the text is not exactly one JSON value (white space around).
    bool read(Value& v) {
        skipSpace();
        if (!value(v, 0)) return false;
        skipSpace();
        return pos == s.size();
    }

private:
    // Held by reference, so the text must outlive the Reader. A temporary lasts long enough when
    // read is called in the same expression.
    const std::string& s;
    size_t pos = 0;

    void skipSpace() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r'))
            ++pos;
    }
    bool literal(const char* word) {
        const std::string w(word);
        // A text that ends inside the word compares unequal. On a mismatch pos stays put, so value
        // can try the next word from the same place.
        if (s.compare(pos, w.size(), w) != 0) return false;
        pos += w.size();
        return true;
    }
    bool value(Value& v, int depth) {
        // The outermost value has depth 0, so 65 nested arrays are read and a 66th is refused,
        // which bounds the recursion.
        if (depth > 64 || pos >= s.size()) return false;
        const char c = s[pos];
        if (c == '{') return object(v, depth);
        if (c == '[') return array(v, depth);
        if (c == '"') return v.kind = Value::String, string(v.text);
        if (literal("true")) return v.kind = Value::Bool, v.boolean = true, true;
        if (literal("false")) return v.kind = Value::Bool, true;
        if (literal("null")) return v.kind = Value::Null, true;
        return number(v);
    }
    bool digits() {
        const size_t start = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
        return pos > start;
    }
    bool number(Value& v) {
        const size_t start = pos;
        if (pos < s.size() && s[pos] == '-') ++pos;
        // A leading zero stands alone: in 01 the number ends after the 0, and the caller then
        // fails on the leftover 1.
        if (pos < s.size() && s[pos] == '0') ++pos;
        else if (!digits()) return false;
        // The comma operator steps over the point before digits runs, so "1." fails for want of a
        // digit.
        if (pos < s.size() && s[pos] == '.' && (++pos, !digits())) return false;
        if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
            ++pos;
            if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
            if (!digits()) return false;
        }
        v.kind = Value::Number;
        // strtod accepts more than JSON does, such as hexadecimal and inf, so it gets only the
        // slice matched above.
        v.number = std::strtod(s.substr(start, pos - start).c_str(), nullptr);
        return true;
    }
    bool hex4(unsigned& code) {
        if (pos + 4 > s.size()) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s[pos++];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return false;
            code = code * 16 + unsigned(d);
        }
        return true;
    }
    // Lead byte first, then six bits per continuation byte: U+00E9 gives 0xC0 | 3 = C3 and 0x80 |
    // 0x29 = A9.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    bool escape(std::string& out) {
        if (pos >= s.size()) return false;
        const char c = s[pos++];
        const std::string plain = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
        // The strings run in parallel: n is at index 5 of plain, and index 5 of meaning is the
        // newline.
        if (plain.find(c) != std::string::npos) return out += meaning[plain.find(c)], true;
        unsigned code;
        if (c != 'u' || !hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low;
            if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
        return true;
    }
    bool string(std::string& out) {
        ++pos;  // the opening quote
        while (pos < s.size()) {
            // Unsigned, because where char is signed a UTF-8 byte from 0x80 up would be negative
            // and fail the control character test.
            const unsigned char c = static_cast<unsigned char>(s[pos]);
            if (c == '"') return ++pos, true;
            if (c < 0x20) return false;
            if (c == '\\') {
                ++pos;
                if (!escape(out)) return false;
            } else {
                out += char(c);
                ++pos;
            }
        }
        return false;
    }
    bool array(Value& v, int depth) {
        v.kind = Value::Array;
        ++pos;
        skipSpace();
        if (pos < s.size() && s[pos] == ']') return ++pos, true;
        while (true) {
            skipSpace();
            v.items.emplace_back();
            // After a trailing comma, as in [1,], this meets the bracket, which starts no value,
            // and the read fails.
            if (!value(v.items.back(), depth + 1)) return false;
            v.duplicateKey = v.duplicateKey || v.items.back().duplicateKey;
            skipSpace();
            if (pos < s.size() && s[pos] == ',') { ++pos; continue; }
            if (pos < s.size() && s[pos] == ']') return ++pos, true;
            return false;
        }
    }
    bool object(Value& v, int depth) {
        v.kind = Value::Object;
        ++pos;
        skipSpace();
        if (pos < s.size() && s[pos] == '}') return ++pos, true;
        while (true) {
            skipSpace();
            std::string key;
            if (pos >= s.size() || s[pos] != '"' || !string(key)) return false;
            skipSpace();
            if (pos >= s.size() || s[pos++] != ':') return false;
            skipSpace();
            Value member;
            if (!value(member, depth + 1)) return false;
            // Tested before the assignment below stores the key. A repeated key keeps its last
            // value, and the flag climbs through every enclosing value to the root.
            v.duplicateKey = v.duplicateKey || member.duplicateKey || v.members.count(key) > 0;
            v.members[key] = std::move(member);
            skipSpace();
            if (pos < s.size() && s[pos] == ',') { ++pos; continue; }
            if (pos < s.size() && s[pos] == '}') return ++pos, true;
            return false;
        }
    }
};

}  // namespace jsontest
