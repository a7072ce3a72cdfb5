#include "messaging_identity.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <array>

#include "log.h"

namespace platform {

namespace {

constexpr std::string_view idPrefix = "civora-";
constexpr std::size_t randomWords = 4;  // of 32 bits: 128 random bits
constexpr std::size_t idLength = idPrefix.size() + randomWords * 8;
// A kept id is read no further than this: a larger file is damaged.
constexpr qint64 longestIdFile = idLength + 1;

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::string newId() {
    std::array<quint32, randomWords> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::string id(idPrefix);
    for (const quint32 word : words) id += QString::asprintf("%08x", word).toStdString();
    return id;
}

// The id the file holds, or why it holds none to use (nothing when there is no file).
struct KeptId {
    std::string id;
    std::string problem;
};

KeptId readKept(const QString& path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) return {{}, "the kept one cannot be read"};
    std::string text = file.read(longestIdFile + 1).toStdString();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!isMessagingClientId(text)) return {{}, "the kept one is damaged"};
    // Kept by an earlier version or copied in with wider rights: the user's alone again.
    if (file.permissions() != ownerOnly) file.setPermissions(ownerOnly);
    return {text, {}};
}

bool keep(const QString& folder, const QString& path, const std::string& id) {
    if (!QDir().mkpath(folder)) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Set on the file being written, before it takes the name: never readable by others.
    if (!file.setPermissions(ownerOnly)) {
        file.cancelWriting();
        return false;
    }
    const std::string line = id + "\n";
    if (file.write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

bool isMessagingClientId(std::string_view text) {
    if (text.size() != idLength || !text.starts_with(idPrefix)) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(idPrefix.size()), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string keptMessagingClientId(const std::string& folder) {
    const QString dir = QString::fromStdString(folder);
    const QString path = QDir(dir).filePath(QString::fromLatin1(messagingClientIdFile));
    const KeptId kept = readKept(path);
    if (!kept.id.empty()) return kept.id;
    if (!kept.problem.empty()) log("Messaging: a new client id replaces the kept one (" + kept.problem + ")");
    const std::string id = newId();
    if (folder.empty() || !keep(dir, path, id)) {
        log("Messaging: no client id can be kept in the documents folder: messages sent while the app is away "
            "are not kept for it");
        return {};
    }
    return id;
}

}  // namespace platform
