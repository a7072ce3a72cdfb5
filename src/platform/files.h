#pragma once
// Files: the documents and temporary folders, existence, folders, writing
// bytes, and pictures loaded resized.

#include <string>
#include <string_view>

#include "bitmap.h"

namespace platform::files {

std::string dirDocuments();
std::string dirTemp();
// Set from the deployment settings (tests and the drive tool use their own).
void setFolders(const std::string& documents, const std::string& temp);

bool exists(const std::string& dir, const std::string& name);
// Makes dir/name with its missing parents.
void makeDir(const std::string& dir, const std::string& name);
void writeBytes(const std::string& dir, const std::string& name, std::string_view bytes);
// Writes the bytes to dir/temporary, then renames that file to dir/name (replacing
// it), so name never holds a partly written file; on failure the temporary
// file is removed.
void writeBytesAtomic(const std::string& dir, const std::string& name, const std::string& temporary,
                      std::string_view bytes);
std::string readBytes(const std::string& dir, const std::string& name);
// Loads a picture scaled to fit w x h keeping its ratio; throws Error("Error loading image.").
Bitmap loadBitmapResized(const std::string& dir, const std::string& name, int w, int h);
std::string combine(const std::string& dir, const std::string& name);

}  // namespace platform::files
