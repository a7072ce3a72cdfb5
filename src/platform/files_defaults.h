#pragma once
// Private to the runtime: where the documents and temporary folders are when
// the deployment settings name none. Each platform supplies its own.

#include <string>

namespace platform::files::detail {

std::string defaultDocumentsDir();
std::string defaultTempDir();

}  // namespace platform::files::detail
