// The messaging client's identity: made once at random, kept in the documents
// folder for the user alone, used again at every start, made anew when what
// is kept cannot be used, and used by one process at a time.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/log.h"
#include "platform/messaging_identity.h"
#include "support/temp_dir.h"

using testsupport::TempDir;

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The file's permission bits, e.g. 0600.
unsigned permissions(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

bool loggedSince(std::size_t from, const std::string& part) {
    const auto lines = platform::logLines();
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos) return true;
    return false;
}

const std::string aValidId = "civora-0123456789abcdef0123456789abcdef";

}  // namespace

TEST(MessagingIdentity, IsMadeOnceAtRandomAndKeptForTheUserAlone) {
    TempDir root;
    const std::string documents = root.file("documents");  // not there yet: made with the id
    const std::string id = platform::keptMessagingClientId(documents);
    ASSERT_TRUE(platform::isMessagingClientId(id)) << id;
    const std::string kept = documents + "/" + platform::messagingClientIdFile;
    EXPECT_EQ(fileText(kept), id + "\n");
    EXPECT_EQ(permissions(kept), 0600u);

    EXPECT_EQ(platform::keptMessagingClientId(documents), id) << "the next start uses the same id";
}

TEST(MessagingIdentity, EachInstallationMakesAnIdOfItsOwn) {
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        TempDir folder;
        ids.insert(platform::keptMessagingClientId(folder.path()));
    }
    EXPECT_EQ(ids.size(), 50u);
}

TEST(MessagingIdentity, WhatCannotBeUsedIsReplacedByANewId) {
    struct Case {
        const char* what;
        std::string kept;
    };
    const Case cases[] = {
        {"an empty file", ""},
        {"too short", "civora-0123456789abcdef"},
        {"capital digits", "civora-0123456789ABCDEF0123456789ABCDEF"},
        {"no prefix", "0123456789abcdef0123456789abcdef"},
        {"words after it", aValidId + " extra"},
        {"two line ends", aValidId + "\n\n"},
        {"a carriage return", aValidId + "\r\n"},
        {"a large file", aValidId + std::string(1 << 20, 'a')},
        {"bytes that are no text", std::string("civora-\0\xff\xfe", 10) + std::string(29, '0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const std::string kept = folder.file(platform::messagingClientIdFile);
        writeFile(kept, c.kept);
        const std::size_t logFrom = platform::logLines().size();
        const std::string id = platform::keptMessagingClientId(folder.path());
        EXPECT_TRUE(platform::isMessagingClientId(id)) << id;
        EXPECT_NE(id, aValidId);
        EXPECT_EQ(fileText(kept), id + "\n");
        EXPECT_EQ(permissions(kept), 0600u);
        EXPECT_TRUE(loggedSince(logFrom, "Messaging: a new client id replaces the kept one (the kept one is damaged)"));
    }
}

TEST(MessagingIdentity, AKeptIdIsUsedAsItStandsAndClosedToOthers) {
    for (const std::string& kept : {aValidId, aValidId + "\n"}) {
        TempDir folder;
        const std::string file = folder.file(platform::messagingClientIdFile);
        writeFile(file, kept);
        chmod(file.c_str(), 0644);
        const std::size_t logFrom = platform::logLines().size();
        EXPECT_EQ(platform::keptMessagingClientId(folder.path()), aValidId);
        EXPECT_EQ(permissions(file), 0600u);
        EXPECT_FALSE(loggedSince(logFrom, "Messaging:")) << "nothing to say of an id that is used";
    }
}

TEST(MessagingIdentity, WhereNothingCanBeKeptThereIsNoIdAndTheLogSaysWhy) {
    TempDir root;
    writeFile(root.file("a-file"), "not a folder");
    struct Case {
        const char* what;
        std::string folder;
    };
    const Case cases[] = {
        {"the folder's place holds a file", root.file("a-file")},
        {"a file stands in the folder's path", root.file("a-file") + "/documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t logFrom = platform::logLines().size();
        EXPECT_EQ(platform::keptMessagingClientId(c.folder), "");
        EXPECT_TRUE(loggedSince(logFrom, "Messaging: no client id can be kept in the documents folder"));
        EXPECT_EQ(fileText(root.file("a-file")), "not a folder");
    }
}

TEST(MessagingIdentity, AFolderInTheIdsPlaceIsNotReadAsAnId) {
    TempDir folder;
    std::filesystem::create_directory(folder.file(platform::messagingClientIdFile));
    const std::size_t logFrom = platform::logLines().size();
    EXPECT_EQ(platform::keptMessagingClientId(folder.path()), "");
    EXPECT_TRUE(loggedSince(logFrom, "Messaging: a new client id replaces the kept one"));
    EXPECT_TRUE(loggedSince(logFrom, "Messaging: no client id can be kept in the documents folder"));
}

TEST(MessagingIdentity, AFolderAnotherCopyHoldsGivesNoIdAndTheLogSaysWhy) {
    TempDir folder;
    writeFile(folder.file(platform::messagingClientIdFile), aValidId + "\n");
    // Another copy of the app holds the folder as this process would.
    const int other = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    const std::size_t logFrom = platform::logLines().size();
    EXPECT_EQ(platform::keptMessagingClientId(folder.path()), "");
    EXPECT_TRUE(loggedSince(logFrom, "Messaging: another copy of the app uses the client id kept in the documents "
                                     "folder: this one connects under a fresh id on a clean session"));
    EXPECT_EQ(fileText(folder.file(platform::messagingClientIdFile)), aValidId + "\n") << "the other copy's id";

    close(other);
    EXPECT_EQ(platform::keptMessagingClientId(folder.path()), aValidId) << "free again";
    EXPECT_EQ(platform::keptMessagingClientId(folder.path()), aValidId) << "this process holds it now";
}
