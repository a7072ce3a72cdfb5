#include "messaging_identity.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <utility>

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

bool keep(const QString& path, const std::string& id) {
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

// Whether this process may use the id kept in `folder`: it holds the folder
// from its first look on, until it ends, so a second copy of the app on the
// same folder finds it held and does not take the broker's session from the
// first. Only another holder says no: where the system cannot lock the
// folder at all, the id is used as it always was.
bool holdForThisProcess(const std::string& folder) {
    // The folders held, by device and inode; their descriptors stay open, and so their locks.
    static auto* held = new std::set<std::pair<dev_t, ino_t>>;
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (descriptor < 0 || fstat(descriptor, &info) != 0) {
        if (descriptor >= 0) close(descriptor);
        return true;
    }
    const std::pair key{info.st_dev, info.st_ino};
    if (held->contains(key)) {
        close(descriptor);
        return true;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const bool another = errno == EWOULDBLOCK;
        close(descriptor);
        return !another;
    }
    held->insert(key);
    return true;
}

}  // namespace

bool isMessagingClientId(std::string_view text) {
    if (text.size() != idLength || !text.starts_with(idPrefix)) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(idPrefix.size()), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void logNoKeptMessagingClientId(const std::string& reason) {
    log("Messaging: no client id can be kept in the documents folder" + (reason.empty() ? "" : " (" + reason + ")") +
        ": messages sent while the app is away are not kept for it");
}

std::string keptMessagingClientId(const std::string& folder) {
    const QString dir = QString::fromStdString(folder);
    if (folder.empty() || !QDir().mkpath(dir)) {
        logNoKeptMessagingClientId();
        return {};
    }
    if (!holdForThisProcess(folder)) {
        log("Messaging: another copy of the app uses the client id kept in the documents folder: this one "
            "connects under a fresh id on a clean session, and messages sent while it is away are not kept for it");
        return {};
    }
    const QString path = QDir(dir).filePath(QString::fromLatin1(messagingClientIdFile));
    const KeptId kept = readKept(path);
    if (!kept.id.empty()) return kept.id;
    if (!kept.problem.empty()) log("Messaging: a new client id replaces the kept one (" + kept.problem + ")");
    const std::string id = newId();
    if (!keep(path, id)) {
        logNoKeptMessagingClientId();
        return {};
    }
    return id;
}

}  // namespace platform
