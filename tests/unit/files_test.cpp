// Files: the folders, writing and reading bytes, names kept inside their
// folder, and pictures loaded resized.

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace files = platform::files;
using testsupport::TempDir;

namespace {

const std::string fixtures = CIVORA_SOURCE_DIR "/tests/data/platform";

}  // namespace

// setFolders creates both folders, as the exists checks on root show, and afterwards dirDocuments
// and dirTemp return exactly the paths given.
TEST(Files, FoldersComeFromTheSettingsAndExist) {
    TempDir root;
    files::setFolders(root.file("docs"), root.file("tmp"));
    EXPECT_EQ(files::dirDocuments(), root.file("docs"));
    EXPECT_EQ(files::dirTemp(), root.file("tmp"));
    EXPECT_TRUE(files::exists(root.path(), "docs"));
    EXPECT_TRUE(files::exists(root.path(), "tmp"));
    // Empty settings fall back to some other pair of folders; the test only requires that the
    // documents folder is non-empty and differs from the temporary one.
    files::setFolders("", "");
    EXPECT_FALSE(files::dirDocuments().empty());
    EXPECT_NE(files::dirDocuments(), files::dirTemp());
}

TEST(Files, MakeFoldersWriteAndReadBytes) {
    TempDir root;
    // makeDir takes a relative path of several levels and creates the missing intermediate folder
    // as well, since "pizzeria7" did not exist before.
    files::makeDir(root.path(), "pizzeria7/2018-03-05");
    EXPECT_TRUE(files::exists(root.path(), "pizzeria7/2018-03-05"));
    // The length 7 is passed because the bytes begin with a zero byte, where a plain C-string
    // constructor would stop; the round trip then shows nothing is cut at zero or changed at high
    // bytes.
    std::string bytes("\x00\x01\xFFmenu", 7);
    files::writeBytes(files::combine(root.path(), "pizzeria7/2018-03-05"), "1.jpg", bytes);
    EXPECT_TRUE(files::exists(root.path(), "pizzeria7/2018-03-05/1.jpg"));
    EXPECT_EQ(files::readBytes(root.path(), "pizzeria7/2018-03-05/1.jpg"), bytes);
    // Rewriting with shorter content truncates: reading back gives exactly "short", with no tail
    // left from the earlier seven bytes.
    files::writeBytes(root.path(), "pizzeria7/2018-03-05/1.jpg", "short");
    EXPECT_EQ(files::readBytes(root.path(), "pizzeria7/2018-03-05/1.jpg"), "short");

    EXPECT_FALSE(files::exists(root.path(), "missing"));
    EXPECT_THROW(files::readBytes(root.path(), "missing"), platform::Error);
    // Writing into a folder that does not exist throws instead of creating it, unlike makeDir.
    EXPECT_THROW(files::writeBytes(root.file("no/such/folder"), "x", "y"), platform::Error);
}

TEST(Files, AnAtomicWriteLeavesTheWholeFileOrNone) {
    TempDir root;
    // The second call replaces the first file, and no ".partial" file is left behind, so the final
    // name only ever holds a complete content.
    files::writeBytesAtomic(root.path(), "1.png", "1.png.partial", "first");
    files::writeBytesAtomic(root.path(), "1.png", "1.png.partial", "second and longer");
    EXPECT_EQ(files::readBytes(root.path(), "1.png"), "second and longer");
    EXPECT_FALSE(files::exists(root.path(), "1.png.partial"));

    // A write that cannot finish leaves neither the file nor its temporary one.
    files::makeDir(root.path(), "busy");
    // With a folder at the target name the last step fails, and the test checks that the temporary
    // file was removed on that failure.
    files::makeDir(root.path(), "busy/2.png");  // a folder stands where the file would go
    EXPECT_THROW(files::writeBytesAtomic(files::combine(root.path(), "busy"), "2.png", "2.png.partial", "x"),
                 platform::Error);
    EXPECT_FALSE(files::exists(root.path(), "busy/2.png.partial"));
    // The final name and the temporary name are each checked for leaving the folder, and each
    // throws on its own.
    EXPECT_THROW(files::writeBytesAtomic(root.path(), "../escape", "x.partial", "x"), platform::Error);
    EXPECT_THROW(files::writeBytesAtomic(root.path(), "x", "../x.partial", "x"), platform::Error);
}

TEST(Files, NamesCannotLeaveTheirFolder) {
    TempDir root;
    // A plain parent step, a climb past the root after one descent, and an absolute path are all
    // refused by both writeBytes and makeDir.
    for (const char* bad : {"../escape", "a/../../escape", "/etc/passwd"}) {
        EXPECT_THROW(files::writeBytes(root.path(), bad, "x"), platform::Error) << bad;
        EXPECT_THROW(files::makeDir(root.path(), bad), platform::Error) << bad;
    }
    EXPECT_EQ(files::combine("/data", "a/b.txt"), "/data/a/b.txt");
}

TEST(Files, PicturesLoadResizedToFitKeepingTheirRatio) {
    struct Case {
        const char* file;
        int boxW, boxH;
        int width, height;
    };
    // Each picture scales by the smaller of boxW/width and boxH/height: 40x20 into 20x20 takes 0.5
    // and gives 20x10; into 200x200 it takes 5 and gives 200x100; 30x60 into 100x100 takes
    // min(3.33, 1.67) and gives 50x100.
    const Case cases[] = {
        {"picture.png", 20, 20, 20, 10},    // 40 x 20 reduced
        {"picture.png", 200, 200, 200, 100},  // enlarged
        {"tall.jpg", 100, 100, 50, 100},    // 30 x 60, height bound
    };
    for (const auto& c : cases) {
        platform::Bitmap b = files::loadBitmapResized(fixtures, c.file, c.boxW, c.boxH);
        EXPECT_EQ(b.width(), c.width) << c.file << " " << c.boxW;
        EXPECT_EQ(b.height(), c.height) << c.file << " " << c.boxW;
    }

    TempDir root;
    // A file of text bytes and a missing file fail with the same message, so the error text does
    // not tell the two apart.
    files::writeBytes(root.path(), "broken.jpg", "not a picture");
    for (const char* name : {"broken.jpg", "missing.jpg"}) {
        try {
            files::loadBitmapResized(root.path(), name, 10, 10);
            ADD_FAILURE() << name << " loaded";
        } catch (const platform::Error& e) {
            EXPECT_STREQ(e.what(), "Error loading image.");
        }
    }
}
