// The pizzeria picture cache: names from downloaded data stay single, plain
// names inside the cache folder, and only whole pictures are stored.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "menus/menu_picture_cache.h"
#include "platform/error.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace files = platform::files;
namespace menupictures = civora::menupictures;

TEST(MenuPictureCache, NamesAreEncodedIntoOnePlainNameEach) {
    const struct {
        std::string text, name;
    } cases[] = {
        {"damario", "damario"},
        {"menu 1.png", "menu 1.png"},
        {"../x", "..%2Fx"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"", "%"},
        {"a/b\\c", "a%2Fb%5Cc"},
        {std::string("a\0b", 3), "a%00b"},
        {"100%", "100%25"},
        {"%2F", "%252F"},
    };
    std::set<std::string> names;
    for (const auto& c : cases) {
        EXPECT_EQ(menupictures::safeName(c.text), c.name) << c.text;
        names.insert(menupictures::safeName(c.text));
    }
    // Different texts never share a name.
    EXPECT_EQ(names.size(), std::size(cases));
}

TEST(MenuPictureCache, TheFolderIsPerPizzeriaAndVersionInsideTheTemporaryFolder) {
    testsupport::TempDir root;
    files::setFolders(root.file("docs"), root.file("tmp"));
    EXPECT_EQ(menupictures::cacheFolder("damario", "05/03/2018"), root.file("tmp") + "/damario/05-03-2018");
    EXPECT_EQ(menupictures::cacheFolder("../x", ".."), root.file("tmp") + "/..%2Fx/%2E%2E");
    EXPECT_EQ(menupictures::cacheFolder("null", "null"), root.file("tmp") + "/null/null");
    files::setFolders("", "");
}

TEST(MenuPictureCache, OnlyPicturesAreStored) {
    testsupport::TempDir root;
    std::ifstream in(std::string(CIVORA_SOURCE_DIR) + "/tests/data/menus/square.png", std::ios::binary);
    std::ostringstream picture;
    picture << in.rdbuf();

    menupictures::storePicture(root.path(), "../1.png", picture.str());
    EXPECT_TRUE(menupictures::hasPicture(root.path(), "../1.png"));
    EXPECT_EQ(files::readBytes(root.path(), "..%2F1.png"), picture.str());

    EXPECT_FALSE(files::exists(root.path(), "..%2F1.png%partial"));
    // A file left by an interrupted write is not a picture of any listing name.
    files::writeBytes(root.path(), "2.png%partial", "interrotto");
    EXPECT_FALSE(menupictures::hasPicture(root.path(), "2.png"));
    EXPECT_FALSE(menupictures::hasPicture(root.path(), "2.png%partial"));

    const std::string half = picture.str().substr(0, picture.str().size() / 2);
    for (const std::string& broken : {std::string("<html>404</html>"), std::string(), half}) {
        EXPECT_THROW(menupictures::storePicture(root.path(), "2.png", broken), platform::Error);
        EXPECT_FALSE(menupictures::hasPicture(root.path(), "2.png"));
    }
}
