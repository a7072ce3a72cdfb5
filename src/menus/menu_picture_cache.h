#pragma once
// The cache of a pizzeria's menu pictures in the temporary folder: one folder
// per pizzeria and per version of its menu, one file per picture. Every part
// of a cache path comes from downloaded data, so each is encoded into one
// plain name that cannot leave the cache.

#include <string>
#include <string_view>

namespace civora::menupictures {

// The text as one file or folder name: "%" "/" "\" and NUL become "%25" "%2F"
// "%5C" "%00"; "." and ".." have their dots encoded, and "" becomes "%".
// Different texts give different names.
std::string safeName(std::string_view text);

// temporary folder / folder / version with every "/" made "-", each part a safe name.
std::string cacheFolder(const std::string& folder, const std::string& lastUpdate);

// Whether the folder holds the picture `name` (a safe name of it).
bool hasPicture(const std::string& cache, const std::string& name);
// Stores a downloaded picture: only bytes that read as a picture, and only
// complete files (written under a name no picture can have, then renamed).
// Throws Error otherwise.
void storePicture(const std::string& cache, const std::string& name, std::string_view bytes);

}  // namespace civora::menupictures
