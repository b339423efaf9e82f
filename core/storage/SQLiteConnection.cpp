/*
 * Wraps the SQLite C API so that handles and statements are released by destructors. The
 * connection closes its handle; each statement finalises its own and passes that duty along on a
 * move. Every statement call that runs SQL checks for a null statement first and returns
 * SQLITE_MISUSE or does nothing, so a failed prepare flows through bind, step and reset without
 * reaching SQLite. The column readers read the row a step just returned with SQLITE_ROW.
 */
#include "storage/SQLiteConnection.h"

#include <sqlite3.h>

#include <utility>

namespace kivo {

SQLiteConnection::~SQLiteConnection() {
  // sqlite3_close answers SQLITE_BUSY and leaves the handle open while unfinalised statements
  // remain, which is why statements go first.
  if (handle_) sqlite3_close(handle_);
}

int SQLiteConnection::exec(const char* sql) {
  // No callback and no message out-parameter: the caller gets only the result code and reads
  // errorMessage() afterwards.
  return sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr);
}

QString SQLiteConnection::errorMessage() const {
  if (!handle_) return QStringLiteral("unknown");
  return QString::fromUtf8(sqlite3_errmsg(handle_));
}

bool SQLiteConnection::inTransaction() const {
  // Autocommit is off (0) only while a BEGIN is open; a null handle counts as no transaction.
  return handle_ && sqlite3_get_autocommit(handle_) == 0;
}

// Only a comment or white space prepares to no statement, which is !ok() as a failure is.
SQLiteStatement::SQLiteStatement(sqlite3* handle, const char* sql) {
  // Length -1 reads up to the NUL terminator. The finalise is a no-op when prepare left null, and
  // clearing stmt_ is what makes ok() false.
  if (sqlite3_prepare_v2(handle, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

SQLiteStatement::~SQLiteStatement() {
  sqlite3_finalize(stmt_);
}

SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)) {}

// The self-move check keeps the statement from being finalised and then kept as its own
// replacement.
SQLiteStatement& SQLiteStatement::operator=(SQLiteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

int SQLiteStatement::bind(int position, std::int64_t value) {
  return stmt_ ? sqlite3_bind_int64(stmt_, position, value) : SQLITE_MISUSE;
}

int SQLiteStatement::bind(int position, double value) {
  return stmt_ ? sqlite3_bind_double(stmt_, position, value) : SQLITE_MISUSE;
}

int SQLiteStatement::bind(int position, const QByteArray& utf8) {
  if (!stmt_) return SQLITE_MISUSE;
  // The length is passed explicitly, so the bytes need no NUL terminator and embedded NULs are
  // kept.
  return sqlite3_bind_text(stmt_, position, utf8.constData(), static_cast<int>(utf8.size()),
                           SQLITE_TRANSIENT);
}

int SQLiteStatement::bindNull(int position) {
  return stmt_ ? sqlite3_bind_null(stmt_, position) : SQLITE_MISUSE;
}

int SQLiteStatement::step() {
  return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

void SQLiteStatement::reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // Clearing after the rewind sets every parameter to NULL, so a rerun that skips a position binds
  // NULL, not the previous value.
  sqlite3_clear_bindings(stmt_);
}

std::int64_t SQLiteStatement::columnInt64(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

double SQLiteStatement::columnDouble(int column) const {
  return sqlite3_column_double(stmt_, column);
}

bool SQLiteStatement::columnIsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QString SQLiteStatement::columnText(int column) const {
  // A null pointer stands for SQL NULL and yields an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return {};
  // The byte count is taken after the text call, so it counts the UTF-8 form.
  return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
}

QByteArray SQLiteStatement::columnBytes(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return {};
  return QByteArray(text, sqlite3_column_bytes(stmt_, column));
}

}  // namespace kivo
