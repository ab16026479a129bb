#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class Recordset;

// The ledger connection: one keyed SQLCipher file. Every statement takes its values as bound
// parameters ("?"); no value is ever spliced into statement text.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // True when the file is open for statements (false: missing, not a ledger, wrong password).
    bool open(const QString& path, const QString& password);
    // Stores what attached recordsets still hold, then releases the file.
    void close();
    bool is_open() const;

    // Runs one statement that returns no rows; false on any error.
    bool execute(const QString& statement, const QVariantList& values = {});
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
    sqlite3* db_ = nullptr;
    QString last_error_;
    std::vector<Recordset*> attached_;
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

    void first();
    void next();
    int record_count() const;
    bool end_of_data() const;
    QStringList column_names() const;

private:
    friend class Connection;
    // One selected value, kept in its storage class (blobs are kept as text).
    struct Cell {
        enum class Kind : quint8 { null, integer, real, text };
        Kind kind = Kind::null;
        qint64 integer = 0;
        double real = 0;
        QString text;
    };
    static Cell read_cell(sqlite3_stmt* statement, int column);
    // The current record's cell of `column`, nullptr when there is none.
    const Cell* cell(const QString& column) const;
    void write_value(const QString& column, const QVariant& value);
    void clear_rows();

    Connection* connection_ = nullptr;
    QString table_;  // the table an add goes to; empty when the open had none
    QStringList columns_;
    QHash<QString, int> column_index_;  // ASCII-lowercased name -> column
    std::vector<Cell> cells_;  // row after row, columns_.size() cells each
    std::size_t row_count_ = 0;
    std::size_t current_ = 0;
    bool adding_ = false;
    std::vector<std::pair<QString, QVariant>> pending_;
    QString last_error_;
};

}  // namespace platform
