/*
 * Implements the shared-by-reference Map and List, the tagged Value that carries them, and the
 * text and number conversions Value relies on. A Map keeps its entries in a vector for insertion
 * order and adds a hash index from key to position once it reaches indexThreshold entries. A Map
 * or List made from nullptr has no data: reads give empty or null, and writes either throw Error
 * or do nothing. A Value holds a container by its shared data pointer, so every copy of the Value
 * sees the same entries.
 */
#include "value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "error.h"

namespace platform {

namespace {

// Small maps are searched linearly; an index is built once a map grows past this.
constexpr std::size_t indexThreshold = 12;

// A non-empty index is used alone; an empty one means the map is small, so the vector is scanned
// in order.
std::optional<std::size_t> findKey(const MapData& data, std::string_view key) {
    if (!data.index.empty()) {
        auto it = data.index.find(std::string(key));
        if (it == data.index.end()) return std::nullopt;
        return it->second;
    }
    for (std::size_t i = 0; i < data.entries.size(); ++i)
        if (data.entries[i].first == key) return i;
    return std::nullopt;
}

// Below the threshold the index stays empty, which sends findKey back to the linear scan.
void rebuildIndex(MapData& data) {
    data.index.clear();
    if (data.entries.size() < indexThreshold) return;
    data.index.reserve(data.entries.size() * 2);
    for (std::size_t i = 0; i < data.entries.size(); ++i) data.index.emplace(data.entries[i].first, i);
}

// Lets entries() and items() return a reference for a map or list without data.
const std::vector<Map::Entry>& noEntries() {
    static const std::vector<Map::Entry> empty;
    return empty;
}

const std::vector<Value>& noItems() {
    static const std::vector<Value> empty;
    return empty;
}

// Text form of nested maps and lists; `path` holds the containers being written,
// so a map that contains itself prints as "(cycle)" instead of recursing forever.
void appendText(std::string& out, const Value& value, std::vector<const void*>& path);

// A container is identified by the address of its shared vector, so every Value of the same
// container matches. For example, a list L holding itself prints as "[(cycle)]".
void appendContainer(std::string& out, const Value& value, std::vector<const void*>& path) {
    const void* identity = value.isMap() ? static_cast<const void*>(&value.asMap().entries())
                                         : static_cast<const void*>(&value.asList().items());
    for (const void* p : path)
        if (p == identity) {
            out += "(cycle)";
            return;
        }
    path.push_back(identity);
    if (value.isMap()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.asMap().entries()) {
            if (!first) out += ", ";
            first = false;
            out += key;
            out += '=';
            appendText(out, item, path);
        }
        out += '}';
    } else {
        out += '[';
        bool first = true;
        for (const auto& item : value.asList().items()) {
            if (!first) out += ", ";
            first = false;
            appendText(out, item, path);
        }
        out += ']';
    }
    // Popping on return limits path to the current nesting, so a container that appears twice side
    // by side prints in full both times.
    path.pop_back();
}

void appendText(std::string& out, const Value& value, std::vector<const void*>& path) {
    if (value.isMap() || value.isList())
        appendContainer(out, value, path);
    else
        out += value.toText();
}

}  // namespace

std::string Object::toText() const { return "(Object)"; }

// ---- Map ----

Map::Map() : data_(std::make_shared<MapData>()) {}
Map::Map(std::nullptr_t) {}

std::size_t Map::size() const { return data_ ? data_->entries.size() : 0; }

bool Map::contains(std::string_view key) const { return data_ && findKey(*data_, key).has_value(); }

Value Map::get(std::string_view key) const {
    if (!data_) return {};
    auto at = findKey(*data_, key);
    return at ? data_->entries[*at].second : Value();
}

Value Map::getDefault(std::string_view key, const Value& fallback) const {
    if (!data_) return fallback;
    auto at = findKey(*data_, key);
    return at ? data_->entries[*at].second : fallback;
}

// An existing key is overwritten in place and keeps its position; a map without data throws.
void Map::put(std::string key, Value value) {
    if (!data_) throw Error("The map is not initialized.");
    if (auto at = findKey(*data_, key)) {
        data_->entries[*at].second = std::move(value);
        return;
    }
    data_->entries.emplace_back(std::move(key), std::move(value));
    // Once indexed, each new key is added directly. The put that brings the size to indexThreshold
    // builds the index over all entries.
    if (!data_->index.empty())
        data_->index.emplace(data_->entries.back().first, data_->entries.size() - 1);
    else if (data_->entries.size() >= indexThreshold)
        rebuildIndex(*data_);
}

void Map::remove(std::string_view key) {
    if (!data_) return;
    auto at = findKey(*data_, key);
    if (!at) return;
    data_->entries.erase(data_->entries.begin() + static_cast<std::ptrdiff_t>(*at));
    // Erasing shifts the positions of later entries, so the whole index is rebuilt. A map that
    // falls below the threshold loses its index: 12 entries minus one leaves 11 and a linear scan.
    rebuildIndex(*data_);
}

void Map::clear() {
    if (!data_) return;
    data_->entries.clear();
    data_->index.clear();
}

void Map::reserve(std::size_t entries) {
    if (data_) data_->entries.reserve(entries);
}

std::vector<std::string> Map::keys() const {
    std::vector<std::string> out;
    if (!data_) return out;
    out.reserve(data_->entries.size());
    for (const auto& entry : data_->entries) out.push_back(entry.first);
    return out;
}

const std::vector<Map::Entry>& Map::entries() const { return data_ ? data_->entries : noEntries(); }

// ---- List ----

List::List() : data_(std::make_shared<ListData>()) {}
List::List(std::nullptr_t) {}
List::List(std::initializer_list<Value> values) : data_(std::make_shared<ListData>()) {
    data_->items.assign(values.begin(), values.end());
}

std::size_t List::size() const { return data_ ? data_->items.size() : 0; }

// A list without data throws the same out-of-range error and reports size 0.
Value List::get(std::size_t index) const {
    if (!data_ || index >= data_->items.size())
        throw Error("Index out of range: " + std::to_string(index) + ", list size: " + std::to_string(size()));
    return data_->items[index];
}

void List::add(Value value) { mutableItems().push_back(std::move(value)); }

// index == size is allowed and appends.
void List::insertAt(std::size_t index, Value value) {
    auto& items = mutableItems();
    if (index > items.size())
        throw Error("Index out of range: " + std::to_string(index) + ", list size: " + std::to_string(items.size()));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}

void List::set(std::size_t index, Value value) {
    auto& items = mutableItems();
    if (index >= items.size())
        throw Error("Index out of range: " + std::to_string(index) + ", list size: " + std::to_string(items.size()));
    items[index] = std::move(value);
}

void List::removeAt(std::size_t index) {
    auto& items = mutableItems();
    if (index >= items.size())
        throw Error("Index out of range: " + std::to_string(index) + ", list size: " + std::to_string(items.size()));
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

void List::clear() {
    if (data_) data_->items.clear();
}

const std::vector<Value>& List::items() const { return data_ ? data_->items : noItems(); }

// add, insertAt, set and removeAt therefore throw for a list without data, while clear does
// nothing there.
std::vector<Value>& List::mutableItems() {
    if (!data_) throw Error("The list is not initialized.");
    return data_->items;
}

// ---- Value ----

Value::Value(platform::Map m) {
    // A Map without data leaves v_ as monostate, so the Value is null; the List and ObjectPtr
    // constructors do the same.
    if (m.data_) v_ = std::move(m.data_);
}

Value::Value(platform::List l) {
    if (l.data_) v_ = std::move(l.data_);
}

Value::Value(ObjectPtr o) {
    if (o) v_ = std::move(o);
}

// Type lists its enumerators in the order of the variant's alternatives, so the index converts
// directly.
Value::Type Value::type() const { return static_cast<Type>(v_.index()); }

std::string Value::toText() const {
    switch (type()) {
    case Type::Null: return "null";
    case Type::Bool: return rawBool() ? "true" : "false";
    case Type::Int: return std::to_string(rawInt());
    case Type::Double: return formatNumber(rawDouble());
    case Type::Text: return rawText();
    case Type::Map:
    case Type::List: {
        std::string out;
        std::vector<const void*> path;
        appendContainer(out, *this, path);
        return out;
    }
    case Type::Object: return std::get<ObjectPtr>(v_)->toText();
    }
    return "null";
}

double Value::toNumber() const {
    if (type() == Type::Int) return static_cast<double>(rawInt());
    if (type() == Type::Double) return rawDouble();
    // Everything else goes through its text form: "12abc" gives 12, while null ("null"), a bool, a
    // map or a list throws.
    return parseLeadingNumber(toText());
}

std::int64_t Value::toInt() const {
    if (type() == Type::Int) return rawInt();
    // Truncation is toward zero, so "-2.7" gives -2.
    double d = std::trunc(toNumber());
    // Out-of-range readings saturate instead of invoking undefined behaviour.
    if (std::isnan(d)) return 0;
    // This literal rounds to 2^63, just past the int64 range, so >= catches every value too large.
    // -2^63 is exact and equals the minimum.
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

bool Value::equalsNumber(double n) const {
    if (type() == Type::Int) return static_cast<double>(rawInt()) == n;
    if (type() == Type::Double) return rawDouble() == n;
    return false;
}

bool Value::toBool() const {
    if (type() == Type::Bool) return rawBool();
    if (type() != Type::Text) return false;
    const std::string& t = rawText();
    // OR with 0x20 turns the ASCII capitals into lower case, so "TRUE" and "True" match; any other
    // length fails.
    if (t.size() != 4) return false;
    static const char lower[] = "true";
    for (std::size_t i = 0; i < 4; ++i)
        if ((t[i] | 0x20) != lower[i]) return false;
    return true;
}

platform::Map Value::asMap() const {
    platform::Map m(nullptr);
    // The returned Map shares the Value's data, so changes through it show in the Value.
    if (auto p = std::get_if<std::shared_ptr<MapData>>(&v_)) m.data_ = *p;
    return m;
}

platform::List Value::asList() const {
    platform::List l(nullptr);
    if (auto p = std::get_if<std::shared_ptr<ListData>>(&v_)) l.data_ = *p;
    return l;
}

ObjectPtr Value::asObject() const {
    if (auto p = std::get_if<ObjectPtr>(&v_)) return *p;
    return nullptr;
}

bool Value::operator==(const Value& other) const {
    Type a = type(), b = other.type();
    if (isNumber() && other.isNumber()) {
        if (a == Type::Int && b == Type::Int) return rawInt() == other.rawInt();
        // Any mix of Int and Double is compared as doubles; two Ints are compared exactly. A bool
        // and a number differ in type and fall through to false.
        return toNumber() == other.toNumber();
    }
    if (a != b) return false;
    // std::variant's == compares shared_ptr alternatives by the pointer they hold.
    return v_ == other.v_;  // scalars by value, containers and objects by pointer identity
}

// ---- numbers ----

double parseLeadingNumber(std::string_view text) {
    std::size_t i = 0, n = text.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < n && isSpace(text[i])) ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::size_t digitsStart = i;
    bool anyDigit = false;
    while (i < n && isDigit(text[i])) ++i, anyDigit = true;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) ++i, anyDigit = true;
    }
    double result = 0;
    if (anyDigit) {
        std::size_t mantissaEnd = i;
        // An exponent counts only when at least one digit follows it.
        if (i < n && (text[i] == 'e' || text[i] == 'E')) {
            std::size_t j = i + 1;
            if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
            if (j < n && isDigit(text[j])) {
                while (j < n && isDigit(text[j])) ++j;
                mantissaEnd = j;
            }
        }
        // The sign is left out of the slice and applied afterwards, because std::from_chars does
        // not accept a leading '+'.
        std::string_view number = text.substr(digitsStart, mantissaEnd - digitsStart);
        auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), result);
        if (ec == std::errc::result_out_of_range) {
            // from_chars leaves the result untouched when out of range: a negative
            // exponent means the reading underflows to 0, otherwise it overflows.
            auto e = number.find_first_of("eE");
            // A '-' right after the exponent letter marks an underflow; anything else out of range
            // is an overflow, read as infinity before the sign is applied.
            bool underflow = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
            result = underflow ? 0.0 : std::numeric_limits<double>::infinity();
        }
        if (negative) result = -result;
    }
    // A reading of 0 is taken as "no number" unless the text's own first character is '0' or '.'.
    // This first character is checked before white space is skipped, so "0" gives 0 while "abc"
    // and " 0" throw.
    if (result == 0 && (text.empty() || (text[0] != '0' && text[0] != '.')))
        throw Error("NumberFormatException: \"" + std::string(text) + "\" is not a number");
    return result;
}

std::string formatNumber(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // Integral values under 1e18 print through int64, so 3.0 gives "3"; the rest take
    // std::to_chars's shortest round-trip form, such as "2.5".
    if (d == std::trunc(d) && std::fabs(d) < 1e18) return std::to_string(static_cast<std::int64_t>(d));
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, end);
}

}  // namespace platform
