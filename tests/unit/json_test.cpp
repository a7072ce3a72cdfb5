// JSON to Value and back: document order, integers staying integers, and
// errors that name the position.

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/json.h"

using platform::parseJson;
using platform::Value;

// Keys keep document order, not sorted order; 1 and -3 are Int while 2.0 is Double, so the decimal
// point decides the kind.
TEST(Json, ObjectsKeepDocumentOrderAndNumbersKeepTheirKind) {
    Value v = parseJson(R"({"z": 1, "a": 2.0, "m": -3, "t": "è\n\"q\"", "n": null, "b": true,
                           "big": 18446744073709551615, "list": [1, {"k": []}], "e": {}})");
    ASSERT_TRUE(v.isMap());
    EXPECT_EQ(v.asMap().keys(), (std::vector<std::string>{"z", "a", "m", "t", "n", "b", "big", "list", "e"}));
    EXPECT_EQ(v["z"].type(), Value::Type::Int);
    EXPECT_EQ(v["a"].type(), Value::Type::Double);
    EXPECT_EQ(v["m"].rawInt(), -3);
    EXPECT_EQ(v["t"].toText(), "è\n\"q\"");
    EXPECT_TRUE(v["n"].isNull());
    // A member whose value is null stays in the map; it is not dropped.
    EXPECT_TRUE(v.asMap().contains("n"));
    EXPECT_EQ(v["b"], Value(true));
    EXPECT_EQ(v["big"].type(), Value::Type::Double);  // beyond 64-bit signed
    // toText is not JSON: lists are joined with ", " and maps print as {key=value}.
    EXPECT_EQ(v["list"].toText(), "[1, {k=[]}]");
    EXPECT_EQ(v["e"].toText(), "{}");
}

TEST(Json, TopLevelScalarsAndArrays) {
    EXPECT_EQ(parseJson("[]").toText(), "[]");
    EXPECT_EQ(parseJson(" 12 ").rawInt(), 12);
    EXPECT_EQ(parseJson("\"x\"").toText(), "x");
    // A UTF-8 byte order mark in front of the text is skipped.
    EXPECT_EQ(parseJson("\xEF\xBB\xBF{\"a\":1}")["a"].toText(), "1");  // byte order mark
}

TEST(Json, MalformedTextNamesThePosition) {
    struct Case {
        std::string text;
        std::string position;
    };
    // Positions count bytes from 1: in {"a": tru} the brace at byte 10 is where "true" should go
    // on; "[1, 2" fails at byte 6, just past its end; empty text fails at byte 1.
    const Case cases[] = {
        {R"({"a": tru})", "byte 10 (line 1, column 10)"},
        {R"([1, 2)", "byte 6"},
        {"", "byte 1"},
        {R"({"a" 1})", "byte 6"},
    };
    for (const auto& c : cases) {
        try {
            parseJson(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const platform::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.position), std::string::npos) << e.what();
        }
    }
}

TEST(Json, DeepNestingIsRefused) {
    // One hundred thousand open brackets are refused with platform::Error; the test does not fix
    // the depth at which parsing stops.
    std::string deep(100000, '[');
    EXPECT_THROW(parseJson(deep), platform::Error);
}

TEST(Json, WritesBackWhatItReads) {
    const std::string text =
        R"({"z":1,"a":2.0,"d":0.25,"t":"tab\there \"q\" \\ \u0001 è","n":null,"b":false,"l":[[],{}]})";
    EXPECT_EQ(platform::toJson(parseJson(text)), text);
}
