#pragma once
// A key-value store in one SQLite table; values keep their simple type.

#include <memory>
#include <string>

#include "value.h"

namespace platform {

class KeyValueStore {
public:
    KeyValueStore();
    ~KeyValueStore();
    // Opens (creating when missing) dir/file; throws Error when it cannot.
    void open(const std::string& dir, const std::string& file);
    void close();
    bool containsKey(const std::string& key) const;
    std::string getText(const std::string& key) const;  // "null" when missing
    Value get(const std::string& key) const;            // null when missing
    // A simple value: null, bool, number or text; throws Error for anything else.
    void put(const std::string& key, const Value& value);
    void remove(const std::string& key);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
