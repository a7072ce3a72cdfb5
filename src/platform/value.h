#pragma once
// One dynamic type for everything JSON, maps and lists carry: null, bool,
// 64-bit integer, double, text, map, list and runtime objects (views,
// records). Maps and lists are shared by reference; maps keep insertion order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Value;

// Base of every runtime object a Value can carry (views, jobs, records, modules).
class Object {
public:
    virtual ~Object() = default;
    // The object's text form, used when the object is taken as text.
    virtual std::string toText() const;
};
using ObjectPtr = std::shared_ptr<Object>;

struct MapData;
struct ListData;

// An insertion-ordered map from text keys to values, shared by reference.
// A default Map is a new empty map; Map(nullptr) is "no map": reading it gives null.
class Map {
public:
    using Entry = std::pair<std::string, Value>;
    Map();
    Map(std::nullptr_t);
    bool isValid() const { return data_ != nullptr; }

    std::size_t size() const;
    bool contains(std::string_view key) const;
    Value get(std::string_view key) const;  // null when missing
    Value getDefault(std::string_view key, const Value& fallback) const;
    void put(std::string key, Value value);  // keeps the first position of a key
    void remove(std::string_view key);
    void clear();
    void reserve(std::size_t entries);  // room for this many entries
    std::vector<std::string> keys() const;
    const std::vector<Entry>& entries() const;  // empty for "no map"

    bool sameAs(const Map& other) const { return data_ == other.data_; }

private:
    std::shared_ptr<MapData> data_;
    friend class Value;
};

// A list of values, shared by reference. A default List is a new empty list.
class List {
public:
    List();
    List(std::nullptr_t);
    List(std::initializer_list<Value> values);
    bool isValid() const { return data_ != nullptr; }

    std::size_t size() const;
    Value get(std::size_t index) const;  // throws Error out of range
    void add(Value value);
    void insertAt(std::size_t index, Value value);
    void set(std::size_t index, Value value);
    void removeAt(std::size_t index);
    void clear();
    const std::vector<Value>& items() const;  // empty for "no list"
    std::vector<Value>& mutableItems();

    bool sameAs(const List& other) const { return data_ == other.data_; }

private:
    std::shared_ptr<ListData> data_;
    friend class Value;
};

class Value {
public:
    enum class Type { Null, Bool, Int, Double, Text, Map, List, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(platform::Map m);
    Value(platform::List l);
    Value(ObjectPtr o);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o) : Value(std::static_pointer_cast<Object>(std::move(o))) {}

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Int || type() == Type::Double; }
    bool isText() const { return type() == Type::Text; }
    bool isMap() const { return type() == Type::Map; }
    bool isList() const { return type() == Type::List; }
    bool isObject() const { return type() == Type::Object; }

    // Value as text: a text unchanged, numbers in their usual decimal form
    // (integral doubles without ".0"), maps and lists in their text form,
    // null as "null".
    std::string toText() const;
    // Value as a number: numbers unchanged; anything else is read as text by
    // the leading-number rule. Throws Error when the text holds no number.
    double toNumber() const;
    // The integer part of toNumber(), truncated toward zero.
    std::int64_t toInt() const;
    // True only for a number of the same value (1 == 1.0); a text never matches.
    bool equalsNumber(double n) const;
    bool toBool() const;  // a bool, or the text "true" (any case)

    platform::Map asMap() const;    // Map(nullptr) when not a map
    platform::List asList() const;  // List(nullptr) when not a list
    ObjectPtr asObject() const;     // nullptr when not an object
    template <class T>
    std::shared_ptr<T> as() const { return std::dynamic_pointer_cast<T>(asObject()); }

    // Reading a key of something that is not a map gives null, never an error.
    Value operator[](std::string_view key) const { return asMap().get(key); }

    // Scalars compare by value (numbers across widths, 1 == 1.0), texts by
    // content, maps, lists and objects by identity. A text never equals a number.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // Raw access for serializers and the JSON writer.
    bool rawBool() const { return std::get<bool>(v_); }
    std::int64_t rawInt() const { return std::get<std::int64_t>(v_); }
    double rawDouble() const { return std::get<double>(v_); }
    const std::string& rawText() const { return std::get<std::string>(v_); }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string,
                 std::shared_ptr<MapData>, std::shared_ptr<ListData>, ObjectPtr>
        v_;
};

struct MapData {
    std::vector<Map::Entry> entries;
    std::unordered_map<std::string, std::size_t> index;
};

struct ListData {
    std::vector<Value> items;
};

// Reads the longest leading decimal number of a text (after white space).
// Throws Error when the reading is 0 and the text does not start with '0' or '.'.
double parseLeadingNumber(std::string_view text);
// Number formatting shared by Value::toText: integral doubles print without ".0".
std::string formatNumber(double d);

}  // namespace platform
