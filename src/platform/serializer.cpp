/*
 * Converts a Value to a tagged byte form and back. toBytes writes the header and then walks the
 * value through write. fromBytes runs a Reader over a view of the bytes: the Reader checks the
 * header, decodes one value and requires that no bytes remain. Both directions limit nesting to
 * maxDepth. Every read goes through byte(), so short or malformed input throws Error instead of
 * reading past the end.
 */
#include "serializer.h"

#include <cstring>

#include "error.h"

// Byte form: the two magic bytes "CV", a version byte, then one value.
// A value is a tag byte followed by its payload:
//   0 null, 1 false, 2 true,
//   3 integer (zigzag varint), 4 double (8 bytes, little endian),
//   5 text (varint length, bytes),
//   6 map (varint count, then count times: key as varint length and bytes, value),
//   7 list (varint count, then count values).

namespace platform {

namespace {

// The third byte is the version, and expectMagic compares all three bytes, so bytes carrying
// another version byte are refused.
constexpr char magic[] = {'C', 'V', 1};
constexpr std::size_t maxDepth = 512;

enum Tag : unsigned char { Null = 0, False = 1, True = 2, Int = 3, Double = 4, Text = 5, MapTag = 6, ListTag = 7 };

// Seven bits per byte, lowest first, with the high bit set on every byte but the last: 300 is
// written as 0xAC 0x02.
void writeVarint(std::string& out, std::uint64_t n) {
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7f) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
}

void writeBytes(std::string& out, std::string_view bytes) {
    writeVarint(out, bytes.size());
    out += bytes;
}

void write(std::string& out, const Value& value, std::size_t depth) {
    if (depth > maxDepth) throw Error("Serializer: nesting deeper than 512 levels");
    switch (value.type()) {
    case Value::Type::Null: out += static_cast<char>(Null); break;
    case Value::Type::Bool: out += static_cast<char>(value.rawBool() ? True : False); break;
    case Value::Type::Int: {
        out += static_cast<char>(Int);
        auto n = static_cast<std::uint64_t>(value.rawInt());
        // Zigzag: shift left, then flip every bit for negatives, so 0, -1, 1, -2 become 0, 1, 2, 3
        // and small negatives stay one byte; for -1, ...FE xor all ones gives 1.
        writeVarint(out, (n << 1) ^ (value.rawInt() < 0 ? ~std::uint64_t{0} : 0));
        break;
    }
    case Value::Type::Double: {
        out += static_cast<char>(Double);
        std::uint64_t bits;
        double d = value.rawDouble();
        std::memcpy(&bits, &d, sizeof bits);
        // Written from the lowest byte up, so the form is little endian whatever the host's byte
        // order.
        for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xff);
        break;
    }
    case Value::Type::Text:
        out += static_cast<char>(Text);
        writeBytes(out, value.rawText());
        break;
    case Value::Type::Map: {
        out += static_cast<char>(MapTag);
        const auto& entries = value.asMap().entries();
        writeVarint(out, entries.size());
        for (const auto& [key, item] : entries) {
            writeBytes(out, key);
            write(out, item, depth + 1);
        }
        break;
    }
    case Value::Type::List: {
        out += static_cast<char>(ListTag);
        const auto& items = value.asList().items();
        writeVarint(out, items.size());
        for (const auto& item : items) write(out, item, depth + 1);
        break;
    }
    case Value::Type::Object: throw Error("Serializer: a runtime object (" + value.toText() + ") has no byte form");
    }
}

// Reads a byte form, checking every length against the bytes that remain.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    Value read(std::size_t depth) {
        // Depth counts the enclosing maps and lists; the limit keeps recursion on deeply nested
        // input within bounds.
        if (depth > maxDepth) bad();
        switch (byte()) {
        case Null: return {};
        case False: return false;
        case True: return true;
        case Int: {
            std::uint64_t z = varint();
            // Undoes zigzag: ~(z & 1) + 1 is all ones when the low bit is set, else zero; z = 3
            // gives 1 ^ all ones = -2.
            return static_cast<long long>((z >> 1) ^ (~(z & 1) + 1));
        }
        case Double: {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(byte()) << (8 * i);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case Text: return Value(text());
        case MapTag: {
            std::uint64_t count = varint();
            // Every entry or item takes at least one byte, so a larger count cannot be met;
            // checking first also keeps reserve below from allocating for a forged count.
            if (count > remaining()) bad();
            Map map;
            for (std::uint64_t i = 0; i < count; ++i) {
                std::string key = text();
                map.put(std::move(key), read(depth + 1));
            }
            return map;
        }
        case ListTag: {
            std::uint64_t count = varint();
            if (count > remaining()) bad();
            List list;
            list.mutableItems().reserve(count);
            for (std::uint64_t i = 0; i < count; ++i) list.add(read(depth + 1));
            return list;
        }
        default: bad();
        }
    }

    bool atEnd() const { return pos_ == bytes_.size(); }
    void expectMagic() {
        for (char c : magic)
            if (static_cast<char>(byte()) != c) bad();
    }

private:
    [[noreturn]] static void bad() { throw Error("Serializer: these bytes were not written by the serializer"); }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    unsigned char byte() {
        if (pos_ >= bytes_.size()) bad();
        return static_cast<unsigned char>(bytes_[pos_++]);
    }
    std::uint64_t varint() {
        std::uint64_t n = 0;
        // At most ten bytes are read (shifts 0 to 63); a varint whose tenth byte still has its
        // high bit set is rejected.
        for (int shift = 0; shift < 64; shift += 7) {
            unsigned char b = byte();
            n |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return n;
        }
        bad();
    }
    std::string text() {
        std::uint64_t size = varint();
        if (size > remaining()) bad();
        std::string out(bytes_.substr(pos_, size));
        pos_ += size;
        return out;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string Serializer::toBytes(const Value& value) const {
    std::string out(magic, sizeof magic);
    write(out, value, 0);
    return out;
}

Value Serializer::fromBytes(std::string_view bytes) const {
    Reader reader(bytes);
    reader.expectMagic();
    Value value = reader.read(0);
    // Bytes left after the single value mean the input is not one whole serialized value.
    if (!reader.atEnd()) throw Error("Serializer: these bytes were not written by the serializer");
    return value;
}

}  // namespace platform
