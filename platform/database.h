#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class Recordset;

// Finalizes a prepared statement: the deleter of the owning pointers to them.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};

// The ledger connection: one keyed SQLCipher file. Every statement takes its values as bound
// parameters ("?"); no value is ever spliced into statement text.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // True when the file is open for statements (false: missing, not a ledger, wrong password,
    // or damaged).
    bool open(const QString& path, const QString& password);
    // True when the last open failed because the file is damaged; last_error() names the damage.
    bool found_damage() const;
    // Stores what attached recordsets still hold, then releases the file.
    void close();
    bool is_open() const;

    // Runs one statement that returns no rows; false on any error.
    bool execute(const QString& statement, const QVariantList& values = {});
    // The rows that the last execute inserted, changed or deleted (0 after a failed one): an
    // UPDATE or DELETE whose WHERE matched nothing succeeds with 0.
    int changed_rows() const;
    QString last_error() const;

    bool begin();
    bool commit();
    bool rollback();

    sqlite3* handle() const;

private:
    friend class Recordset;
    void forget(Recordset* recordset);
    // Every statement runs after the records added before it: stores what the attached
    // recordsets hold.
    void store_added_records();
    // The statement `text` prepared once and kept for the next call with the same text (reset,
    // its values unbound); null and `error` set when it cannot be prepared. An import stores
    // thousands of records of one shape, and preparing costs more than the insert itself.
    sqlite3_stmt* kept_statement(const QString& text, QString* error);
    void forget_kept_statements();

    sqlite3* db_ = nullptr;
    QString last_error_;
    int changed_rows_ = 0;
    bool found_damage_ = false;
    std::vector<Recordset*> attached_;
    std::unordered_map<QString, std::unique_ptr<sqlite3_stmt, StatementFinalizer>> kept_;
};

// Rolls back unless commit() ran: for every change made of several statements.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool commit();
    bool active() const;

private:
    Connection& connection_;
    bool active_ = false;
};

// Bytes that grow at the end without moving what they hold through a copy. A large store
// lives in a mapping of its own that the kernel extends or moves in place, on huge pages where
// the system offers them: a list of 100,000 records is read into fresh memory at every open,
// and taking that memory 4 KiB at a time costs more than reading the records.
class GrowingBytes {
public:
    GrowingBytes() = default;
    ~GrowingBytes();
    GrowingBytes(const GrowingBytes&) = delete;
    GrowingBytes& operator=(const GrowingBytes&) = delete;

    std::size_t size() const { return size_; }
    const char* data() const { return data_; }
    // `count` more bytes at the end (not initialized); where they start. Throws
    // std::bad_alloc when the memory cannot be had.
    char* extend(std::size_t count)
    {
        if (capacity_ - size_ < count)
            grow(count);
        char* at = data_ + size_;
        size_ += count;
        return at;
    }

private:
    void grow(std::size_t count);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool mapped_ = false;  // a mapping of its own, else the C heap
};

// The rows one open selected, kept compactly and never changed afterwards: a list can go on
// showing them after the recordset is opened again. One cell per row and column, in the value's
// storage class (blobs are kept as text): eight bytes of value (the integer, the number, or
// where a text starts) and one byte of kind. The texts stay UTF-8, each after its length, in
// one store and become QStrings only when read, so a long result costs no allocation per cell.
class RecordRows {
public:
    int row_count() const;
    const QStringList& column_names() const;
    // The column named `name` (without regard to ASCII case; with two equal names the first),
    // -1 when there is none.
    int column_index(const QString& name) const;

    // Typed reads of one cell. A row or column outside the rows, or NULL, give the empty text,
    // 0 or false; numbers read as text as number_to_text writes them.
    QString text(int row, int column) const;
    double number(int row, int column) const;
    int integer(int row, int column) const;
    bool yesno(int row, int column) const;
    QDateTime datetime(int row, int column) const;

private:
    friend class Recordset;
    enum class Kind : quint8 { null, integer, real, text };
    struct Cell {
        Kind kind = Kind::null;
        quint64 value = 0;  // the integer, the number's bits, or the text's place in texts_
    };
    Cell cell(int row, int column) const;
    QString text_of(quint64 place) const;
    void append_row(sqlite3_stmt* statement);

    QStringList columns_;
    QHash<QString, int> column_index_;  // ASCII-lowercased name -> column
    GrowingBytes values_;               // row after row, columns_.size() values each
    GrowingBytes kinds_;                // one Kind per value
    GrowingBytes texts_;                // per text cell: its byte count (7 bits a byte), its bytes
    int row_count_ = 0;
};

// The shared recordset. An open selects all rows at once; reads move over them. An added
// record is stored no later than the next add, open or close (or store()), and before any
// statement runs on its connection.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void attach(Connection* connection);
    bool attached() const;

    // Kind 1: a statement. A SELECT selects its rows with the first current; any other
    // statement is carried out. False when the database refused it (the rows are then empty).
    bool open(const QString& statement, const QVariantList& values = {});
    // Kind 2: the whole table by name.
    bool open_table(const QString& table);
    void close();

    // Starts a new record of the open table (or single-table SELECT); a pending one is stored
    // first. False when that store failed (the new record is still started) or when the last
    // open named no single table (then nothing is started).
    bool add();
    void write_text(const QString& column, const QString& value);
    void write_number(const QString& column, double value);
    void write_integer(const QString& column, int value);
    void write_yesno(const QString& column, bool value);
    void write_datetime(const QString& column, const QDateTime& value);
    void write_date(const QString& column, const QDate& value);
    // Stores the added record now; false when the database refused it (nothing is stored).
    bool store();
    QString last_error() const;

    // Reads of the current record; no current record, an unknown column or NULL give the
    // empty text, 0 or false.
    QString read_text(const QString& column) const;
    double read_number(const QString& column) const;
    int read_integer(const QString& column) const;
    bool read_yesno(const QString& column) const;
    QDateTime read_datetime(const QString& column) const;
    // The same reads by column_index(), for a walk that reads one column of every record.
    double read_number(int column) const;
    // The sum of a number column over every record: a walk from the first record, which
    // leaves the recordset past the last.
    double sum_of(const QString& column);
    int read_integer(int column) const;

    void first();
    void next();
    int record_count() const;
    bool end_of_data() const;
    QStringList column_names() const;
    // The column of the last open named `name` (ASCII case ignored), -1 when there is none.
    int column_index(const QString& column) const;
    // The rows of the last open (none after a failed one). They are shared, not copied: the
    // next open makes new rows and leaves these as they are.
    std::shared_ptr<const RecordRows> rows() const;

private:
    friend class Connection;
    void write_value(const QString& column, const QVariant& value);
    void clear_rows();

    Connection* connection_ = nullptr;
    QString table_;  // the table an add goes to; empty when the open had none
    std::shared_ptr<const RecordRows> rows_;  // never null
    int current_ = 0;
    bool adding_ = false;
    std::vector<std::pair<QString, QVariant>> pending_;
    QString last_error_;
};

}  // namespace platform
