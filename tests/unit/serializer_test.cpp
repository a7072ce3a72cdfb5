// The serializer: a value to bytes and back is a deep copy keeping every type.

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/json.h"
#include "platform/module.h"
#include "platform/serializer.h"

using platform::Map;
using platform::Serializer;
using platform::Value;

TEST(Serializer, RoundTripKeepsTypesAndCopiesDeeply) {
    // 1, 1.0 and "1" are the same number written three ways, and the input also holds the lowest
    // int64, nested empty containers and a non-ASCII character.
    Value original = platform::parseJson(
        R"({"i": 1, "d": 1.0, "t": "1", "neg": -9223372036854775808, "b": true, "n": null,
            "nested": {"list": [1, 2.5, "è", [], {}]}, "empty": ""})");
    Serializer s;
    Value copy = s.fromBytes(s.toBytes(original));

    // Equal JSON text shows equal values; the checks that follow also pin each scalar's type, so
    // an int coming back as a double is caught.
    EXPECT_EQ(platform::toJson(copy), platform::toJson(original));
    EXPECT_EQ(copy["i"].type(), Value::Type::Int);
    EXPECT_EQ(copy["d"].type(), Value::Type::Double);
    EXPECT_EQ(copy["t"].type(), Value::Type::Text);
    // INT64_MIN has no positive counterpart in int64, which makes it an edge case for any encoding
    // that handles the sign apart from the magnitude.
    EXPECT_EQ(copy["neg"].rawInt(), INT64_MIN);

    // The copy shares nothing with the original.
    copy["nested"].asMap().put("added", 1);
    // After a map entry and a list element are added to the copy, the original's nested map and
    // its five-element list must stay as they were.
    copy["nested"]["list"].asList().add(3);
    EXPECT_FALSE(original["nested"].asMap().contains("added"));
    EXPECT_EQ(original["nested"]["list"].asList().size(), 5u);
}

TEST(Serializer, RuntimeObjectsAndForeignBytesAreErrors) {
    Serializer s;
    Map m;
    m.put("module", std::make_shared<platform::Module>("x"));
    // A shared Module inside a Map has no byte form, so toBytes throws rather than writing part of
    // the map.
    EXPECT_THROW(s.toBytes(m), platform::Error);

    std::string bytes = s.toBytes(platform::parseJson(R"({"a": "text"})"));
    EXPECT_THROW(s.fromBytes("not bytes"), platform::Error);
    EXPECT_THROW(s.fromBytes(bytes.substr(0, bytes.size() - 2)), platform::Error);  // cut short
    EXPECT_THROW(s.fromBytes(bytes + "x"), platform::Error);                      // trailing bytes
    // hugeCount is nine bytes in all with nothing after them, and fromBytes must throw on it like
    // the other foreign inputs.
    std::string hugeCount = std::string("CV\x01\x07", 4) + "\xff\xff\xff\xff\x0f";
    EXPECT_THROW(s.fromBytes(hugeCount), platform::Error);
}
