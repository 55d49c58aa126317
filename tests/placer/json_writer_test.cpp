// The JSON writer of the run summary: string escaping against hand-written
// literals, and whole documents read back by the tests' own strict reader.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/json_writer.h"
#include "json_reader.h"

namespace {

using jsontest::Value;

// A failed parse is recorded with the text but does not stop the test, so the caller goes on with
// a partly filled Value.
Value readBack(const std::string& text) {
    Value v;
    EXPECT_TRUE(jsontest::Reader(text).read(v)) << text;
    return v;
}

TEST(JsonWriter, EscapesQuotesBackslashesControlsAndBadUtf8) {
    using namespace std::string_literals;
    const struct {
        std::string in, out;
        bool validUtf8;  // reads back as the input
    } cases[] = {
        {"", "\"\"", true},
        {"tiny/tiny.aux", "\"tiny/tiny.aux\"", true},
        {"say \"hi\"", "\"say \\\"hi\\\"\"", true},
        {"C:\\dir\\", "\"C:\\\\dir\\\\\"", true},
        {"a\nb\tc\rd\be\ff", "\"a\\nb\\tc\\rd\\be\\ff\"", true},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\"", true},  // DEL needs no escape
        {"nul\0in"s, "\"nul\\u0000in\"", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"", true},
        {"cut\xc3", "\"cut\\ufffd\"", false},                       // sequence ends early
        {"\xc0\xaf", "\"\\ufffd\\ufffd\"", false},                   // overlong '/'
        {"\xe0\x80\xaf", "\"\\ufffd\\ufffd\\ufffd\"", false},        // overlong, three bytes
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\"", false},        // a surrogate
        {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\"", false},  // above U+10FFFF
        {"\xff" "a\x80", "\"\\ufffda\\ufffd\"", false},             // never a lead, lone continuation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(jsonQuoted(c.in), c.out);
        const Value v = readBack(jsonQuoted(c.in));
        EXPECT_EQ(v.kind, Value::String);
        // Replaced bytes come back as U+FFFD, so only valid input can equal what was read.
        if (c.validUtf8) {
            EXPECT_EQ(v.text, c.in);
        }
    }
}

TEST(JsonWriter, EveryAsciiByteReadsBack) {
    std::string all;
    // Starts at 0, so NUL, the other controls, the quote, the backslash and DEL all pass through
    // in one string.
    for (int c = 0; c < 128; ++c) all += char(c);
    EXPECT_EQ(readBack(jsonQuoted(all)).text, all);
}

TEST(JsonWriter, NestedDocumentReadsBackWithExactNumbers) {
    JsonWriter json;
    json.openObject();
    json.string("name", "a \"quoted\" name");
    json.integer("largest", std::numeric_limits<uint64_t>::max());
    json.signedInteger("negative", -1206737854);
    json.number("third", 1.0 / 3.0);
    json.number("tenth", 0.1);
    json.number("huge", 1e300);
    json.number("tiny", 5e-324);
    json.number("float", 1.6f);
    json.number("nan", std::nan(""));
    json.number("inf", std::numeric_limits<double>::infinity());
    json.boolean("yes", true);
    json.openObject("empty object");
    json.closeObject();
    json.openArray("empty array");
    json.closeArray();
    json.openArray("rows");
    json.openObject();
    json.integer("a", 1);
    json.closeObject();
    json.openArray();
    // Inside an array the key is dropped: this row must read back as the two plain items 2 and
    // 2.5.
    json.integer("ignored key", 2);
    json.number("", 2.5);
    json.closeArray();
    json.closeArray();
    json.closeObject();

    const std::string& text = json.text();
    // Stops the test here on an empty text, since back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const Value v = readBack(text);
    ASSERT_EQ(v.kind, Value::Object);
    EXPECT_FALSE(v.duplicateKey);
    EXPECT_EQ(v.members.size(), 14u);
    EXPECT_EQ(v.at("name").text, "a \"quoted\" name");
    // Looked up in the text because the reader's double cannot hold 2^64 - 1 and would round it to
    // 2^64.
    EXPECT_NE(text.find("\"largest\": 18446744073709551615"), std::string::npos);
    EXPECT_EQ(v.at("negative").number, -1206737854.0);
    // Exact equality: the writer must print enough digits for strtod to return the very same
    // double, down to 5e-324, the smallest positive one.
    EXPECT_EQ(v.at("third").number, 1.0 / 3.0);
    EXPECT_EQ(v.at("tenth").number, 0.1);
    EXPECT_EQ(v.at("huge").number, 1e300);
    EXPECT_EQ(v.at("tiny").number, 5e-324);
    // As a double, 1.6f is about 1.60000002, so the text must show the short float form. The comma
    // in the pattern rules out further digits.
    EXPECT_NE(text.find("\"float\": 1.6,"), std::string::npos) << text;
    // JSON has no NaN or infinity, so both are expected as null.
    EXPECT_EQ(v.at("nan").kind, Value::Null);
    EXPECT_EQ(v.at("inf").kind, Value::Null);
    EXPECT_TRUE(v.at("yes").boolean);
    EXPECT_EQ(v.at("empty object").kind, Value::Object);
    EXPECT_TRUE(v.at("empty object").members.empty());
    EXPECT_TRUE(v.at("empty array").items.empty());
    const Value& rows = v.at("rows");
    ASSERT_EQ(rows.items.size(), 2u);
    EXPECT_EQ(rows.items[0].at("a").number, 1.0);
    ASSERT_EQ(rows.items[1].items.size(), 2u);
    EXPECT_EQ(rows.items[1].items[0].number, 2.0);
    EXPECT_EQ(rows.items[1].items[1].number, 2.5);
}

}  // namespace
