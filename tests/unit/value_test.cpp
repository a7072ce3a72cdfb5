// Values: the three conversions every feature relies on, and maps and lists
// shared by reference.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/error.h"
#include "platform/value.h"

using platform::List;
using platform::Map;
using platform::Value;

namespace {

// The keys go in as a, inner, list, and the text form in the test below follows this order. The
// list ends with a null Value.
Map sampleMap() {
    Map inner;
    inner.put("b", 2);
    Map m;
    m.put("a", 1);
    m.put("inner", inner);
    m.put("list", List{1, "x", Value()});
    return m;
}

// A runtime object with its own text form.
struct Named : platform::Object {
    // A runtime object prints exactly its own toText, with nothing added around it.
    std::string toText() const override { return "(Named) n"; }
};

}  // namespace

TEST(ValueText, EveryKindAsText) {
    struct Case {
        Value value;
        std::string text;
    };
    // Whole doubles print without a fraction (1.0 as "1"), large ones in exponent form, and NaN as
    // "NaN". An empty text prints as nothing, and a map handle built from nullptr prints as
    // "null".
    const Case cases[] = {
        {Value(), "null"},
        {Value(true), "true"},
        {Value(false), "false"},
        {Value(42), "42"},
        {Value(-7LL), "-7"},
        {Value(1.0), "1"},
        {Value(-3.0), "-3"},
        {Value(1.5), "1.5"},
        {Value(0.1), "0.1"},
        {Value(1e20), "1e+20"},
        {Value(std::nan("")), "NaN"},
        {Value("testo è"), "testo è"},
        {Value(""), ""},
        {Value(sampleMap()), "{a=1, inner={b=2}, list=[1, x, null]}"},
        {Value(List()), "[]"},
        {Value(Map()), "{}"},
        {Value(Map(nullptr)), "null"},
        {Value(std::make_shared<Named>()), "(Named) n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.toText(), c.text) << c.text;
}

TEST(ValueText, MissingKeysReadAsNullAtAnyDepth) {
    Map m = sampleMap();
    EXPECT_EQ(m.get("absent").toText(), "null");
    // A missing key gives a null Value, and indexing that null again gives null, so a chain of
    // lookups never throws.
    EXPECT_EQ(Value(m)["absent"]["deeper"]["still"].toText(), "null");
    EXPECT_EQ(Value(m)["inner"]["b"].toText(), "2");
    // Indexing a value that is not a map also reads as null.
    EXPECT_EQ(Value(5)["key"].toText(), "null");
    EXPECT_EQ(Map(nullptr).get("x").toText(), "null");
}

TEST(ValueText, AMapHoldingItselfPrintsWithoutEndlessRecursion) {
    Map m;
    // The map stores a reference to itself rather than a copy, which is why printing it has to
    // detect the cycle.
    m.put("self", m);
    EXPECT_EQ(Value(m).toText(), "{self=(cycle)}");
    m.clear();  // breaks the reference cycle
}

TEST(ValueNumber, LeadingNumberReading) {
    struct Case {
        Value value;
        double number;
    };
    // Only the leading number counts. An exponent needs at least one digit ("5e+" reads 5), there
    // is no hex ("0x1A" stops at "x"), and "1.2.3" reads 1.2.
    const Case cases[] = {
        {Value(3), 3},
        {Value(2.5), 2.5},
        {Value("42"), 42},
        {Value("  12abc"), 12},
        {Value("\t-3.5 rest"), -3.5},
        {Value("+7"), 7},
        {Value("1e3x"), 1000},
        {Value("2E-2"), 0.02},
        {Value("5e"), 5},
        {Value("5e+"), 5},
        {Value(".5"), 0.5},
        {Value("7."), 7},
        {Value("0"), 0},
        {Value("0abc"), 0},
        {Value("0x1A"), 0},
        {Value("."), 0},
        {Value(".x"), 0},
        {Value("00012"), 12},
        {Value("1.2.3"), 1.2},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.value.toNumber(), c.number) << c.value.toText();
}

TEST(ValueNumber, AZeroReadingIsAnErrorUnlessTheTextStartsWithZeroOrPoint) {
    // A reading of 0 throws unless the text starts with '0' or '.'. So "-0" and " 0" throw while
    // "." and ".x" read 0. Null, bools, maps and lists always throw.
    const Value bad[] = {Value(""),     Value("abc"),  Value("-"),   Value("-0"), Value(" 0"),
                         Value("null"), Value(),       Value(true),  Value("+"),  Value("e5"),
                         Value(Map()),  Value(List())};
    for (const auto& v : bad) EXPECT_THROW(v.toNumber(), platform::Error) << "\"" << v.toText() << "\"";
}

TEST(ValueNumber, IntegerPartTruncatesTowardZero) {
    struct Case {
        Value value;
        std::int64_t integer;
    };
    // Truncation goes toward zero, and 1e30 saturates at INT64_MAX. 9007199254740993 cannot be
    // held exactly by a double, so an integer must come back without passing through one.
    const Case cases[] = {
        {Value(2.9), 2},     {Value(-2.9), -2},  {Value("7.99"), 7},
        {Value("-0.5"), 0},  {Value(1e30), INT64_MAX}, {Value(9007199254740993LL), 9007199254740993LL},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.toInt(), c.integer) << c.value.toText();
}

TEST(ValueEquality, NumbersMatchAcrossWidthsAndTextsNeverMatchNumbers) {
    // equalsNumber compares across integer and double widths, but only for numeric values; a text,
    // a null and a bool never equal a number.
    EXPECT_TRUE(Value(1).equalsNumber(1.0));
    EXPECT_TRUE(Value(1.0).equalsNumber(1));
    EXPECT_FALSE(Value(1.5).equalsNumber(1));
    EXPECT_FALSE(Value("1").equalsNumber(1));
    EXPECT_FALSE(Value().equalsNumber(0));
    EXPECT_FALSE(Value(true).equalsNumber(1));

    // Value equality follows the same rules: numbers across widths match, but a text never equals
    // a number, null never equals an empty text, and false never equals 0.
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value("a"), Value(std::string("a")));
    EXPECT_EQ(Value(), Value(nullptr));
    EXPECT_NE(Value(), Value(""));
    EXPECT_NE(Value(false), Value(0));

    // Maps compare by identity: the map a list row holds is the map put
    // there, and another map with the same entries is another map.
    Map a, b;
    a.put("Titolo", "Avviso");
    b.put("Titolo", "Avviso");
    List rows;
    rows.add(a);
    // The row read back is the same map a put into the list, so it equals Value(a). b holds the
    // same entries but is a different map, so it does not equal it.
    EXPECT_EQ(rows.get(0), Value(a));
    EXPECT_NE(rows.get(0), Value(b));
}

TEST(ValueBool, BoolsAndTheTextTrue) {
    // Only a real bool or the text "true" in any letter case reads as true; "yes" and the number 1
    // read as false.
    EXPECT_TRUE(Value(true).toBool());
    EXPECT_TRUE(Value("TRUE").toBool());
    EXPECT_TRUE(Value("True").toBool());
    EXPECT_FALSE(Value("yes").toBool());
    EXPECT_FALSE(Value(1).toBool());
    EXPECT_FALSE(Value().toBool());
}

TEST(ValueMap, KeepsInsertionOrderAndTheFirstPositionOfAKey) {
    Map m;
    for (int i = 20; i > 0; --i) m.put(std::string("k").append(std::to_string(i)), i);  // past the indexing size
    // Putting an existing key replaces its value but keeps its first position: k15 was the sixth
    // key put (k20 down to k15), so it stays at index 5.
    m.put("k15", "again");
    m.remove("k10");
    std::vector<std::string> keys = m.keys();
    ASSERT_EQ(keys.size(), 19u);
    EXPECT_EQ(keys.front(), "k20");
    EXPECT_EQ(keys[5], "k15");
    EXPECT_EQ(m.get("k15").toText(), "again");
    EXPECT_FALSE(m.contains("k10"));
    // After removing k10 there are 19 keys, and lookups of the remaining keys still find their
    // values.
    EXPECT_EQ(m.get("k9").toText(), "9");  // lookups still right after a removal
    EXPECT_EQ(m.getDefault("zz", "dflt").toText(), "dflt");
}

TEST(ValueMap, MapsAndListsAreSharedByReference) {
    Map row;
    row.put("Titolo", "Primo");
    List rows;
    rows.add(row);
    Value held = rows.get(0);
    // Writing through the value read from the list changes row itself, because both refer to one
    // map.
    held.asMap().put("Titolo", "Cambiato");
    EXPECT_EQ(row.get("Titolo").toText(), "Cambiato");
    EXPECT_TRUE(held.asMap().sameAs(row));

    // asList on a Value wrapping rows gives another handle to the same list, so an add through
    // alias grows rows.
    List alias = Value(rows).asList();
    alias.add(2);
    EXPECT_EQ(rows.size(), 2u);
}

TEST(ValueList, IndexErrorsAndEditing) {
    List l{1, 2, 3};
    // Starting from [1, 2, 3], the edits give [1, x, 2, 3], then [0, x, 2, 3], and then [0, x, 2]
    // after removeAt(3).
    l.insertAt(1, "x");
    l.set(0, 0);
    l.removeAt(3);
    EXPECT_EQ(Value(l).toText(), "[0, x, 2]");
    // Index 3 is past the end of three elements and throws, as does inserting at 5.
    EXPECT_THROW(l.get(3), platform::Error);
    EXPECT_THROW(l.insertAt(5, 1), platform::Error);
    // Writing through a null handle throws, while reading through one only gives null, as the
    // missing-keys test shows.
    EXPECT_THROW(List(nullptr).add(1), platform::Error);
    EXPECT_THROW(Map(nullptr).put("a", 1), platform::Error);
}

TEST(ValueTypes, AsReturnsNothingForOtherKinds) {
    // Asking for the wrong kind gives an invalid handle or a null pointer instead of throwing.
    EXPECT_FALSE(Value("x").asMap().isValid());
    EXPECT_FALSE(Value(1).asList().isValid());
    EXPECT_EQ(Value(1).asObject(), nullptr);
    auto named = std::make_shared<Named>();
    // as<Named> gives back the same shared pointer that was stored.
    EXPECT_EQ(Value(named).as<Named>(), named);
    EXPECT_TRUE(Value(List(nullptr)).isNull());
}
