#include "menus/menu_picture_cache.h"

#include "platform/bitmap.h"
#include "platform/files.h"

namespace civora::menupictures {

std::string safeName(std::string_view text) {
    if (text.empty()) return "%";
    if (text == ".") return "%2E";
    if (text == "..") return "%2E%2E";
    std::string name;
    name.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '%':
                name += "%25";
                break;
            case '/':
                name += "%2F";
                break;
            case '\\':
                name += "%5C";
                break;
            case '\0':
                name += "%00";
                break;
            default:
                name += c;
        }
    }
    return name;
}

std::string cacheFolder(const std::string& folder, const std::string& lastUpdate) {
    std::string version = lastUpdate;
    for (char& c : version)
        if (c == '/') c = '-';
    const std::string pizzeria = platform::files::combine(platform::files::dirTemp(), safeName(folder));
    return platform::files::combine(pizzeria, safeName(version));
}

bool hasPicture(const std::string& cache, const std::string& name) {
    return platform::files::exists(cache, safeName(name));
}

void storePicture(const std::string& cache, const std::string& name, std::string_view bytes) {
    // A body that is not a picture would be shown as broken at every opening.
    platform::Bitmap::fromBytes(bytes);
    // "%" followed by "partial" is never a safe name, so a file left by an
    // interrupted write is never taken for a picture of the listing.
    const std::string file = safeName(name);
    platform::files::writeBytesAtomic(cache, file, file + "%partial", bytes);
}

}  // namespace civora::menupictures
