/*
 * Converts JSON text to Value and back. parseJson feeds nlohmann's SAX parser into ValueBuilder,
 * which keeps a stack of open containers (frames) and attaches each finished value to the top
 * frame, or makes it the root when no frame is open. When parsing fails, the builder's message,
 * byte position and key path become a JsonSyntaxError with a line number, or a plain Error when no
 * position was recorded. toJson walks a Value recursively through writeValue and writeText and
 * refuses nesting past the same maxDepth the parser enforces.
 */
#include "json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "error.h"

namespace platform {

namespace {

// Deeper documents are refused: nested values are freed recursively.
constexpr std::size_t maxDepth = 512;

// SAX handler that builds Values as the parser reads, with no document in between.
class ValueBuilder {
public:
    using json = nlohmann::json;

    bool null() { return add(Value()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(json::number_integer_t n) { return add(Value(static_cast<long long>(n))); }
    bool number_unsigned(json::number_unsigned_t n) {
        // An unsigned number above INT64_MAX cannot fit a long long, so it becomes a double and
        // loses precision rather than wrapping; for example, 2^64-1 is stored as about
        // 1.8446744073709552e19.
        if (n <= static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return add(Value(static_cast<long long>(n)));
        return add(Value(static_cast<double>(n)));
    }
    bool number_float(json::number_float_t d, const json::string_t&) { return add(Value(d)); }
    // Copied, not moved: the lexer keeps its buffer's capacity for the next token.
    bool string(json::string_t& s) { return add(Value(s)); }
    bool binary(json::binary_t&) { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) {
        // frames_.size() is the current nesting, so the 513th container opened inside the others
        // is refused, and sax_parse stops.
        if (frames_.size() >= maxDepth) return fail("nesting deeper than 512 levels");
        Map map;
        map.reserve(expectedSize());
        // An object frame carries a valid map; add, close and keyPath treat a frame as an object
        // exactly when its map is valid, and as an array otherwise.
        frames_.push_back(Frame{std::move(map), List(nullptr), {}});
        return true;
    }
    bool key(json::string_t& k) {
        // The key is held here until add puts the next value under it.
        frames_.back().key = k;
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        if (frames_.size() >= maxDepth) return fail("nesting deeper than 512 levels");
        List list;
        list.mutableItems().reserve(expectedSize());
        frames_.push_back(Frame{Map(nullptr), std::move(list), {}});
        return true;
    }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        // nlohmann's text reads "[json.exception...] parse error at line L, column C: why".
        std::string detail = ex.what();
        auto bracket = detail.find("] ");
        if (bracket != std::string::npos) detail = detail.substr(bracket + 2);
        std::string where;
        const std::string lead = "parse error at ";
        auto colon = detail.find(": ");
        if (detail.rfind(lead, 0) == 0 && colon != std::string::npos) {
            where = " (" + detail.substr(lead.size(), colon - lead.size()) + ")";
            detail = detail.substr(colon + 2);
        }
        error_ = "JSON parse error at byte " + std::to_string(position) + where + ": " + detail;
        // Only this path records a position; fail leaves it at 0, which parseJson reads as a
        // failure that is not a syntax fault.
        syntaxPosition_ = position;
        return false;
    }

    // The byte position of a syntax fault (1-based), 0 for any other failure.
    std::size_t syntaxPosition() const { return syntaxPosition_; }
    // The dotted path of the key whose value was being read when parsing stopped.
    std::string keyPath() const {
        std::string path;
        for (const Frame& frame : frames_) {
            // Array frames and objects with no pending key add nothing; reading {"a":[{"b": ...
            // gives the path "a.b".
            if (!frame.map.isValid() || frame.key.empty()) continue;
            if (!path.empty()) path += '.';
            path += frame.key;
        }
        return path;
    }

    // root_ is only complete after sax_parse has returned true.
    Value take() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    struct Frame {
        Map map;
        List list;
        std::string key;
    };

    bool add(Value v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& top = frames_.back();
        if (top.map.isValid()) {
            top.map.put(std::move(top.key), std::move(v));
            top.key.clear();  // no key is pending until the next one is read
        } else
            top.list.add(std::move(v));
        return true;
    }
    // Rows of a document tend to have the same shape: a container is given the
    // size of the last one closed at its depth, sparing most regrowth.
    std::size_t expectedSize() const {
        std::size_t depth = frames_.size();
        // depth is the number of frames open before the new one is pushed. Example: after an array
        // of 10 items closes at depth 1, the next array opened at depth 1 reserves 10. The cap of
        // 64 keeps a 1000-item row from making every later sibling reserve 1000.
        return depth < lastSizes_.size() ? std::min<std::size_t>(lastSizes_[depth], 64) : 0;
    }
    bool close() {
        // The finished frame is taken off the stack first, so that add attaches it to its parent,
        // which is now the top frame, or makes it the root.
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        std::size_t depth = frames_.size();
        if (lastSizes_.size() <= depth) lastSizes_.resize(depth + 1);
        // The size is recorded at the depth the container was opened at, which is the index
        // expectedSize reads for the next sibling.
        lastSizes_[depth] = frame.map.isValid() ? frame.map.size() : frame.list.size();
        return frame.map.isValid() ? add(Value(std::move(frame.map))) : add(Value(std::move(frame.list)));
    }
    bool fail(const std::string& why) {
        error_ = "JSON parse error: " + why;
        return false;
    }

    std::vector<Frame> frames_;
    std::vector<std::size_t> lastSizes_;
    Value root_;
    std::string error_;
    std::size_t syntaxPosition_ = 0;
};

void writeText(std::string& out, const std::string& text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void writeValue(std::string& out, const Value& value, std::size_t depth) {
    // The root is depth 0, so a value nested inside more than 512 containers throws, and the
    // output written so far is abandoned.
    if (depth > maxDepth) throw Error("Cannot write JSON: nesting deeper than 512 levels");
    switch (value.type()) {
    case Value::Type::Null: out += "null"; break;
    case Value::Type::Bool: out += value.rawBool() ? "true" : "false"; break;
    case Value::Type::Int: out += std::to_string(value.rawInt()); break;
    case Value::Type::Double: {
        double d = value.rawDouble();
        // NaN and the infinities have no JSON form; they are written as null and read back as
        // null.
        if (!std::isfinite(d)) {
            out += "null";
            break;
        }
        char buffer[64];
        // Without a precision argument, to_chars writes the shortest text that reads back to the
        // same double, so 2.0 prints as "2", which is why ".0" is added below.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
        std::string_view number(buffer, static_cast<std::size_t>(end - buffer));
        out += number;
        // Keep a double a double when it is read back.
        if (number.find_first_of(".eE") == std::string_view::npos) out += ".0";
        break;
    }
    case Value::Type::Text: writeText(out, value.rawText()); break;
    case Value::Type::Map: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.asMap().entries()) {
            if (!first) out += ',';
            first = false;
            writeText(out, key);
            out += ':';
            writeValue(out, item, depth + 1);
        }
        out += '}';
        break;
    }
    case Value::Type::List: {
        out += '[';
        bool first = true;
        for (const auto& item : value.asList().items()) {
            if (!first) out += ',';
            first = false;
            writeValue(out, item, depth + 1);
        }
        out += ']';
        break;
    }
    // A runtime object is written as a string of its text form, so it reads back as Text, not as
    // an object.
    case Value::Type::Object: writeText(out, value.toText()); break;
    }
}

}  // namespace

Value parseJson(std::string_view text) {
    ValueBuilder builder;
    // sax_parse returns false as soon as any handler callback returns false, including the depth
    // and binary refusals.
    bool ok = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder);
    if (!ok) {
        // Fallback message for a failure that set no message in the builder.
        const std::string error = builder.error().empty() ? "JSON parse error" : builder.error();
        const std::size_t position = builder.syntaxPosition();
        if (position == 0) throw Error(error);
        // The faulty character is the last one read: a line feed there is not yet a new line.
        const std::size_t before = std::min(position - 1, text.size());
        const auto line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + before, '\n'));
        throw JsonSyntaxError(error, line, builder.keyPath());
    }
    return builder.take();
}

std::string toJson(const Value& value) {
    std::string out;
    writeValue(out, value, 0);
    return out;
}

}  // namespace platform
