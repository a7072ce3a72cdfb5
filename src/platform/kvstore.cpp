/*
 * Stores simple Values in one SQLite table, entries, keyed by text, with a type tag beside each
 * value so that a read gives back the same kind of Value that was put. Statement wraps a single
 * prepared statement: each store call builds one, binds it, steps it, and lets it finalize on
 * scope exit. Any SQLite failure becomes an Error carrying the connection's message. open must
 * succeed before the other calls, because Impl::open throws while no connection is held.
 */
#include "kvstore.h"

#include <sqlite3.h>

#include "error.h"
#include "files.h"

namespace platform {

namespace {

// Stored type of a value, so that a number read back is a number again.
enum StoredType : int { StoredNull = 0, StoredBool = 1, StoredInt = 2, StoredDouble = 3, StoredText = 4 };

// A prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // A failed prepare throws from the constructor, so the destructor never runs for that
        // object.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail("prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bindText(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away before
        // the step.
        check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    }
    void bindInt(int index, std::int64_t n) { check(sqlite3_bind_int64(stmt_, index, n)); }
    void bindDouble(int index, double d) { check(sqlite3_bind_double(stmt_, index, d)); }
    void bindNull(int index) { check(sqlite3_bind_null(stmt_, index)); }

    // True while a row is available.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        // SQLITE_DONE ends the rows normally; any other code, such as a busy database or a
        // constraint failure, throws.
        if (rc != SQLITE_DONE) fail("step");
        return false;
    }
    int columnInt(int i) { return sqlite3_column_int(stmt_, i); }
    std::int64_t columnInt64(int i) { return sqlite3_column_int64(stmt_, i); }
    double columnDouble(int i) { return sqlite3_column_double(stmt_, i); }
    std::string columnText(int i) {
        const unsigned char* text = sqlite3_column_text(stmt_, i);
        int size = sqlite3_column_bytes(stmt_, i);
        // A SQL NULL gives a null pointer and reads as empty text.
        return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail("bind");
    }
    [[noreturn]] void fail(const char* what) {
        throw Error(std::string("Key-value store (") + what + "): " + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

// The open SQLite connection behind the store.
struct KeyValueStore::Impl {
    sqlite3* db = nullptr;

    sqlite3* open() const {
        if (!db) throw Error("Key-value store: the store is not open.");
        return db;
    }
};

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}

KeyValueStore::~KeyValueStore() { close(); }

void KeyValueStore::open(const std::string& dir, const std::string& file) {
    close();
    // The folder is made before SQLite is asked to create the file inside it.
    files::makeDir(dir, "");
    std::string path = files::combine(dir, file);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, and that handle is closed here;
        // a null handle means SQLite could not allocate one.
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw Error("Key-value store: cannot open \"" + path + "\": " + why);
    }
    // The handle is stored before the table is created, so that close() in the catch below
    // releases it.
    impl_->db = db;
    try {
        Statement create(db,
                         "CREATE TABLE IF NOT EXISTS main.entries "
                         "(key TEXT PRIMARY KEY, value, type INTEGER NOT NULL)");
        // Stepping runs the CREATE statement; an existing table is kept with its rows.
        create.step();
    } catch (...) {
        close();
        throw;
    }
}

void KeyValueStore::close() {
    // Closing twice, or before any open, does nothing; the destructor relies on this.
    if (impl_ && impl_->db) {
        sqlite3_close(impl_->db);
        impl_->db = nullptr;
    }
}

bool KeyValueStore::containsKey(const std::string& key) const {
    Statement query(impl_->open(), "SELECT 1 FROM entries WHERE key = ?1");
    query.bindText(1, key);
    return query.step();
}

Value KeyValueStore::get(const std::string& key) const {
    Statement query(impl_->open(), "SELECT value, type FROM entries WHERE key = ?1");
    query.bindText(1, key);
    if (!query.step()) return {};
    // Column 1 holds the type tag, and column 0 is read by it. StoredNull and any unknown tag give
    // a null Value.
    switch (query.columnInt(1)) {
    case StoredBool: return query.columnInt(0) != 0;
    case StoredInt: return static_cast<long long>(query.columnInt64(0));
    case StoredDouble: return query.columnDouble(0);
    case StoredText: return Value(query.columnText(0));
    default: return {};
    }
}

std::string KeyValueStore::getText(const std::string& key) const { return get(key).toText(); }

void KeyValueStore::put(const std::string& key, const Value& value) {
    // INSERT OR REPLACE on the primary key overwrites the entry already stored for the key.
    Statement upsert(impl_->open(), "INSERT OR REPLACE INTO entries (key, value, type) VALUES (?1, ?2, ?3)");
    upsert.bindText(1, key);
    StoredType type = StoredNull;
    switch (value.type()) {
    case Value::Type::Null: upsert.bindNull(2); break;
    case Value::Type::Bool:
        upsert.bindInt(2, value.rawBool() ? 1 : 0);
        type = StoredBool;
        break;
    case Value::Type::Int:
        upsert.bindInt(2, value.rawInt());
        type = StoredInt;
        break;
    case Value::Type::Double:
        upsert.bindDouble(2, value.rawDouble());
        type = StoredDouble;
        break;
    case Value::Type::Text:
        upsert.bindText(2, value.rawText());
        type = StoredText;
        break;
    // Maps, lists and objects throw before the step, so nothing is written for them.
    default: throw Error("Key-value store: only simple values can be stored (key \"" + key + "\")");
    }
    upsert.bindInt(3, type);
    upsert.step();
}

void KeyValueStore::remove(const std::string& key) {
    Statement erase(impl_->open(), "DELETE FROM entries WHERE key = ?1");
    erase.bindText(1, key);
    // Removing a missing key deletes no row and does not throw.
    erase.step();
}

}  // namespace platform
