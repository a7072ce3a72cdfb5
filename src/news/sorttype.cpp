#include "news/sorttype.h"

#include <algorithm>
#include <memory>

namespace civora {

void sorttype::Initialize() {
    IsInitialized = true;
    KEY.clear();
    Title.clear();
    Value = platform::Value(std::make_shared<platform::Object>());
}

std::string sorttype::toText() const {
    return std::string("[IsInitialized=") + (IsInitialized ? "true" : "false") + ", KEY=" + KEY +
           ", Title=" + Title + ", Value=" + Value.toText() + "]";
}

void sortByKey(std::vector<sorttype>& records, bool ascending) {
    // std::string compares its characters as unsigned bytes, so UTF-8 keys
    // keep the order of their code points and upper case sorts before lower.
    std::stable_sort(records.begin(), records.end(), [ascending](const sorttype& a, const sorttype& b) {
        return ascending ? a.KEY < b.KEY : b.KEY < a.KEY;
    });
}

}  // namespace civora
