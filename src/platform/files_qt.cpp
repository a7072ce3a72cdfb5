/*
 * Platform defaults: documents go in Qt's application data location and temporary files in its
 * cache location.
 */
#include <QStandardPaths>

#include "files_defaults.h"

namespace platform::files::detail {

std::string defaultDocumentsDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

std::string defaultTempDir() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString();
}

}  // namespace platform::files::detail
