#pragma once
// sorttype: the record a loader of main sorts by a text key, carrying its
// payload (one JSON entry) and a caption.

#include <string>
#include <vector>

#include "platform/value.h"

namespace civora {

// A sort record: KEY orders it, Value carries the entry, Title a caption.
struct sorttype : platform::Object {
    bool IsInitialized = false;
    std::string KEY;
    std::string Title;
    platform::Value Value;

    // KEY and Title empty, Value a new empty placeholder object.
    void Initialize();
    // The runtime's generic form of a record, for the log.
    std::string toText() const override;
};

// Sorts records by KEY compared as text, character by character and
// case-sensitively; records with equal keys keep their order.
void sortByKey(std::vector<sorttype>& records, bool ascending);

}  // namespace civora
