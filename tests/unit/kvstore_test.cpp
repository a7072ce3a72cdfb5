// The key-value store on a real SQLite file.

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/kvstore.h"
#include "platform/value.h"
#include "support/temp_dir.h"

using platform::KeyValueStore;
using platform::Value;
using testsupport::TempDir;

TEST(KeyValueStore, ValuesKeepTheirTypeAcrossReopening) {
    TempDir dir;
    {
        KeyValueStore store;
        // open creates the missing folders "new/folder" along with the file, as the check after
        // the block shows.
        store.open(dir.file("new/folder"), "civora.db");
        store.put("ZONARIFIUTI", 3);
        store.put("ratio", 2.5);
        store.put("name", "Zona è");
        store.put("flag", true);
        store.put("nothing", Value());
        // A second put to the same key replaces the value: 4 is read back after reopening.
        store.put("ZONARIFIUTI", 4);  // replaces
    }
    // The store is gone at the end of the block, but its file stays on disk for the next open.
    EXPECT_TRUE(platform::files::exists(dir.file("new/folder"), "civora.db"));

    KeyValueStore store;
    store.open(dir.file("new/folder"), "civora.db");
    // Types survive reopening: the Int stays an Int, and getText writes it as "4".
    EXPECT_EQ(store.get("ZONARIFIUTI").type(), Value::Type::Int);
    EXPECT_EQ(store.getText("ZONARIFIUTI"), "4");
    EXPECT_EQ(store.get("ratio").type(), Value::Type::Double);
    EXPECT_EQ(store.getText("name"), "Zona è");
    EXPECT_EQ(store.get("flag"), Value(true));
    EXPECT_TRUE(store.containsKey("nothing"));
    EXPECT_TRUE(store.get("nothing").isNull());

    EXPECT_FALSE(store.containsKey("zonarifiuti"));  // keys keep their case
    // An absent key reads as "null", the same text a stored null gives, so only containsKey tells
    // the two apart.
    EXPECT_EQ(store.getText("absent"), "null");
    store.remove("ZONARIFIUTI");
    EXPECT_FALSE(store.containsKey("ZONARIFIUTI"));
    store.remove("ZONARIFIUTI");  // removing twice is harmless
}

TEST(KeyValueStore, KeysAreDataNeverSql) {
    TempDir dir;
    KeyValueStore store;
    store.open(dir.path(), "civora.db");
    // The key holds SQL text; it is stored and read back as written, and the other key is
    // untouched, which shows the key goes in as data, not as part of the statement.
    const std::string key = "x'); DROP TABLE entries; --";
    store.put(key, "v");
    store.put("other", 1);
    EXPECT_EQ(store.getText(key), "v");
    EXPECT_EQ(store.getText("other"), "1");
}

TEST(KeyValueStore, ErrorsForComplexValuesAndClosedStores) {
    TempDir dir;
    KeyValueStore store;
    // Any call before open throws.
    EXPECT_THROW(store.get("a"), platform::Error);
    store.open(dir.path(), "civora.db");
    // Maps cannot be stored, and a failed put leaves no entry behind.
    EXPECT_THROW(store.put("map", platform::Map()), platform::Error);
    EXPECT_FALSE(store.containsKey("map"));
    store.close();
    EXPECT_THROW(store.put("a", 1), platform::Error);

    // 4096 bytes of 'x' are not a valid SQLite file, so open throws.
    platform::files::writeBytes(dir.path(), "notadb.db", std::string(4096, 'x'));
    EXPECT_THROW(store.open(dir.path(), "notadb.db"), platform::Error);
}
