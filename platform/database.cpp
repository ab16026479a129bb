#include "platform/database.h"

#include <algorithm>

#include "platform/conversions.h"
#include "platform/sqlcipher_file.h"

#include <sqlite3.h>
#include <sys/mman.h>
#include <QFileInfo>
#include <QRegularExpression>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace platform {

void StatementFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

const QString not_open_error = QStringLiteral("the ledger is not open");

QString sqlite_error(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Column names match without regard to ASCII case, as the database's own names do.
QString column_key(const QString& name)
{
    // Most names hold no ASCII capital (Chinese names): share them instead of copying.
    const auto is_capital = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    if (std::none_of(name.cbegin(), name.cend(), is_capital))
        return name;
    QString key = name;
    for (QChar& c : key) {
        if (is_capital(c))
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return key;
}

QString quoted_identifier(QString name)
{
    if (name.contains(u'"'))
        name.replace(u'"', QStringLiteral("\"\""));
    return u'"' + name + u'"';
}

int bind_value(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
        case QMetaType::Bool:
            return sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(statement, index, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(statement, index, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                     SQLITE_TRANSIENT);
        }
        default:
            break;
    }
    QString text;
    if (value.typeId() == QMetaType::QDate)
        text = iso_date(value.toDate());
    else if (value.typeId() == QMetaType::QDateTime)
        text = iso_datetime(value.toDateTime());
    else
        text = value.toString();
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()),
                             SQLITE_TRANSIENT);
}

bool only_separators(const char* text)
{
    for (; text && *text; ++text) {
        if (*text != ';' && *text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    }
    return true;
}

// Prepares exactly one statement; null (and `error` set) on any fault.
Statement prepare_text(sqlite3* db, const QString& text, QString* error)
{
    if (!db) {
        *error = not_open_error;
        return {};
    }
    const QByteArray sql = text.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, &tail);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        *error = sqlite_error(db);
        return {};
    }
    if (!statement) {
        *error = QStringLiteral("no statement");
        return {};
    }
    // A second statement in the text would run unseen: refuse it.
    if (!only_separators(tail)) {
        *error = QStringLiteral("more than one statement");
        return {};
    }
    return statement;
}

// Binds one value to each parameter; false (and `error` set) on any fault.
bool bind_values(sqlite3* db, sqlite3_stmt* statement, const QVariantList& values, QString* error)
{
    if (sqlite3_bind_parameter_count(statement) != values.size()) {
        *error = QStringLiteral("%1 values for %2 parameters")
                     .arg(values.size())
                     .arg(sqlite3_bind_parameter_count(statement));
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (bind_value(statement, i + 1, values[i]) != SQLITE_OK) {
            *error = sqlite_error(db);
            return false;
        }
    }
    return true;
}

// Prepares exactly one statement with its values bound; null (and `error` set) on any fault.
Statement prepare(sqlite3* db, const QString& text, const QVariantList& values, QString* error)
{
    Statement statement = prepare_text(db, text, error);
    if (!statement || !bind_values(db, statement.get(), values, error))
        return {};
    return statement;
}

// Steps a prepared statement to its end, discarding any rows.
bool step_to_end(sqlite3* db, sqlite3_stmt* statement, QString* error)
{
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        *error = sqlite_error(db);
        return false;
    }
    return true;
}

// Runs a statement to its end, discarding any rows.
bool run(sqlite3* db, const QString& text, const QVariantList& values, QString* error)
{
    const Statement statement = prepare(db, text, values, error);
    return statement && step_to_end(db, statement.get(), error);
}

// Whether a statement creates, drops or alters a table, index, view or trigger.
bool changes_schema(const QString& statement)
{
    static const QRegularExpression pattern(QStringLiteral(R"re(^\s*(create|drop|alter)\b)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(statement).hasMatch();
}

// The table a new record goes to: the one table after FROM of a plain SELECT, else empty.
QString single_table_of(const QString& statement)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^\s*select\s.*?\sfrom\s+("[^"]+"|\[[^\]]+\]|`[^`]+`|[^\s,;()"\[`]+))re"
                       R"re(\s*(?:;?\s*$|(?:where|order|group|limit)\b))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(statement);
    if (!match.hasMatch())
        return {};
    QString name = match.captured(1);
    const QChar opening = name.front();
    if (opening == u'"' || opening == u'[' || opening == u'`')
        return name.mid(1, name.size() - 2);
    return name;
}

}  // namespace

// ---- Connection ----

Connection::Connection() = default;

Connection::~Connection()
{
    close();
    for (Recordset* recordset : attached_) recordset->connection_ = nullptr;
}

bool Connection::open(const QString& path, const QString& password)
{
    close();
    last_error_.clear();
    found_damage_ = false;
    // An empty file is no ledger; SQLite would quietly turn it into a new database.
    if (const QFileInfo file(path); file.isFile() && file.size() == 0) {
        last_error_ = QStringLiteral("file is not a database");
        return false;
    }
    KeyedOpenFailure failure = KeyedOpenFailure::none;
    db_ = open_keyed_database(path, password, false, &last_error_, &failure);
    found_damage_ = failure == KeyedOpenFailure::damaged;
    return db_ != nullptr;
}

bool Connection::found_damage() const
{
    return found_damage_;
}

void Connection::close()
{
    if (!db_)
        return;
    store_added_records();
    // The database stays open while it has unfinalized statements.
    forget_kept_statements();
    sqlite3_close(db_);
    db_ = nullptr;
}

bool Connection::is_open() const
{
    return db_ != nullptr;
}

bool Connection::execute(const QString& statement, const QVariantList& values)
{
    store_added_records();
    last_error_.clear();
    changed_rows_ = 0;
    if (changes_schema(statement))
        forget_kept_statements();
    // sqlite3_changes() counts the statement's own rows (not those of triggers) but repeats the
    // last count after a statement that is no INSERT, UPDATE or DELETE (BEGIN, COMMIT); the
    // running total tells whether anything changed at all.
    const int before = db_ ? sqlite3_total_changes(db_) : 0;
    if (!run(db_, statement, values, &last_error_))
        return false;
    changed_rows_ = sqlite3_total_changes(db_) == before ? 0 : sqlite3_changes(db_);
    return true;
}

int Connection::changed_rows() const
{
    return changed_rows_;
}

QString Connection::last_error() const
{
    return last_error_;
}

bool Connection::begin()
{
    return execute(QStringLiteral("BEGIN"));
}

bool Connection::commit()
{
    return execute(QStringLiteral("COMMIT"));
}

bool Connection::rollback()
{
    return execute(QStringLiteral("ROLLBACK"));
}

sqlite3* Connection::handle() const
{
    return db_;
}

void Connection::forget(Recordset* recordset)
{
    std::erase(attached_, recordset);
}

void Connection::store_added_records()
{
    for (Recordset* recordset : attached_) recordset->store();
}

sqlite3_stmt* Connection::kept_statement(const QString& text, QString* error)
{
    if (const auto kept = kept_.find(text); kept != kept_.end())
        return kept->second.get();
    Statement statement = prepare_text(db_, text, error);
    if (!statement)
        return nullptr;
    // A program stores records of a few shapes; the bound only keeps a stray caller from
    // piling statements up.
    constexpr std::size_t most_kept = 64;
    if (kept_.size() >= most_kept)
        forget_kept_statements();
    return kept_.emplace(text, std::move(statement)).first->second.get();
}

void Connection::forget_kept_statements()
{
    // SQLite prepares a kept statement again by itself when the schema changed under it;
    // forgetting them on such a change just frees those of a dropped or altered table.
    kept_.clear();
}

// ---- Transaction ----

Transaction::Transaction(Connection& connection)
    : connection_(connection), active_(connection.begin())
{
}

Transaction::~Transaction()
{
    if (active_)
        connection_.rollback();
}

bool Transaction::commit()
{
    if (!active_)
        return false;
    if (connection_.commit())
        active_ = false;
    return !active_;
}

bool Transaction::active() const
{
    return active_;
}

// ---- RecordRows ----

int RecordRows::row_count() const
{
    return row_count_;
}

const QStringList& RecordRows::column_names() const
{
    return columns_;
}

int RecordRows::column_index(const QString& name) const
{
    // The exact name first, by a plain scan: it is how the program names its columns, and it
    // costs less than hashing the name.
    for (qsizetype i = 0; i < columns_.size(); ++i)
        if (columns_[i] == name)
            return int(i);
    return column_index_.value(column_key(name), -1);
}

QString RecordRows::text(int row, int column) const
{
    const Cell c = cell(row, column);
    switch (c.kind) {
        case Kind::real:
            return number_to_text(std::bit_cast<double>(c.value));
        case Kind::integer:
            return QString::number(qint64(c.value));
        case Kind::text:
            return text_of(c.value);
        case Kind::null:
            break;
    }
    return {};
}

double RecordRows::number(int row, int column) const
{
    const Cell c = cell(row, column);
    switch (c.kind) {
        case Kind::real:
            return std::bit_cast<double>(c.value);
        case Kind::integer:
            return double(qint64(c.value));
        case Kind::text:
            return text_to_double(text_of(c.value));
        case Kind::null:
            break;
    }
    return 0;
}

int RecordRows::integer(int row, int column) const
{
    const Cell c = cell(row, column);
    switch (c.kind) {
        case Kind::real:
            return saturated_int(std::bit_cast<double>(c.value));
        case Kind::integer:
            return saturated_int(qint64(c.value));
        case Kind::text:
            return text_to_integer(text_of(c.value));
        case Kind::null:
            break;
    }
    return 0;
}

bool RecordRows::yesno(int row, int column) const
{
    return number(row, column) != 0;
}

QDateTime RecordRows::datetime(int row, int column) const
{
    const Cell c = cell(row, column);
    if (c.kind != Kind::text)
        return {};
    return parse_iso_datetime(text_of(c.value));
}

RecordRows::Cell RecordRows::cell(int row, int column) const
{
    if (row < 0 || row >= row_count_ || column < 0 || column >= columns_.size())
        return {};
    const std::size_t at = std::size_t(row) * std::size_t(columns_.size()) + std::size_t(column);
    Cell c;
    std::memcpy(&c.kind, kinds_.data() + at, 1);
    std::memcpy(&c.value, values_.data() + at * sizeof(quint64), sizeof(quint64));
    return c;
}

QString RecordRows::text_of(quint64 place) const
{
    const auto* at = reinterpret_cast<const unsigned char*>(texts_.data() + place);
    quint64 size = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *at++;
        size |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(at), qsizetype(size));
}

void RecordRows::append_row(sqlite3_stmt* statement)
{
    const std::size_t columns = std::size_t(columns_.size());
    char* values = values_.extend(columns * sizeof(quint64));
    char* kinds = kinds_.extend(columns);
    for (std::size_t column = 0; column < columns; ++column) {
        const int index = int(column);
        Kind kind = Kind::null;
        quint64 value = 0;
        switch (sqlite3_column_type(statement, index)) {
            case SQLITE_INTEGER:
                kind = Kind::integer;
                value = quint64(sqlite3_column_int64(statement, index));
                break;
            case SQLITE_FLOAT:
                kind = Kind::real;
                value = std::bit_cast<quint64>(sqlite3_column_double(statement, index));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // The text form, as a blob read as text would give it.
                const auto* bytes =
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
                const std::size_t size =
                    bytes ? std::size_t(sqlite3_column_bytes(statement, index)) : 0;
                kind = Kind::text;
                value = texts_.size();
                unsigned char length[10];
                std::size_t length_bytes = 0;
                for (std::size_t rest = size;; rest >>= 7) {
                    length[length_bytes++] = (rest & 0x7f) | (rest > 0x7f ? 0x80 : 0);
                    if (rest <= 0x7f)
                        break;
                }
                char* at = texts_.extend(length_bytes + size);
                std::memcpy(at, length, length_bytes);
                if (size)
                    std::memcpy(at + length_bytes, bytes, size);
                break;
            }
            default:
                break;
        }
        std::memcpy(kinds + column, &kind, 1);
        std::memcpy(values + column * sizeof(quint64), &value, sizeof(quint64));
    }
    ++row_count_;
}

// ---- GrowingBytes ----

namespace {

// Below this a store stays on the C heap: most opens select a few rows.
constexpr std::size_t mapped_from = std::size_t(1) << 20;
constexpr std::size_t huge_page = std::size_t(2) << 20;

struct Mapping {
    char* data = nullptr;
    std::size_t capacity = 0;
};

// Mappings of stores that are gone, kept for the next large result: a list shows one result
// while the next is read, so the memory of the one before serves again without the kernel
// handing out (and clearing) fresh pages. Bounded, so a big result seen once is not kept.
class SpareMappings {
public:
    // The largest spare (the first store of a result to grow large holds the most), or none.
    Mapping take()
    {
        const std::lock_guard lock(mutex_);
        if (spares_.empty())
            return {};
        const auto largest = std::max_element(
            spares_.begin(), spares_.end(),
            [](const Mapping& a, const Mapping& b) { return a.capacity < b.capacity; });
        const Mapping mapping = *largest;
        spares_.erase(largest);
        kept_ -= mapping.capacity;
        return mapping;
    }

    void give(Mapping mapping)
    {
        {
            const std::lock_guard lock(mutex_);
            if (spares_.size() < most_spares && mapping.capacity <= most_kept - kept_) {
                spares_.push_back(mapping);
                kept_ += mapping.capacity;
                return;
            }
        }
        munmap(mapping.data, mapping.capacity);
    }

private:
    static constexpr std::size_t most_spares = 8;
    static constexpr std::size_t most_kept = std::size_t(64) << 20;

    std::mutex mutex_;
    std::vector<Mapping> spares_;
    std::size_t kept_ = 0;
};

SpareMappings& spare_mappings()
{
    // Never destroyed: a result may outlive every other static, and the process's end returns
    // the mappings anyway.
    static SpareMappings* const spares = new SpareMappings;
    return *spares;
}

}  // namespace

GrowingBytes::~GrowingBytes()
{
    if (mapped_)
        spare_mappings().give({data_, capacity_});
    else
        std::free(data_);
}

void GrowingBytes::grow(std::size_t count)
{
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max() / 4;
    if (count > most || size_ > most - count)
        throw std::bad_alloc();
    const std::size_t needed = size_ + count;
    std::size_t capacity = std::max({needed, capacity_ * 2, std::size_t(256)});
    if (capacity < mapped_from) {
        void* grown = std::realloc(data_, capacity);
        if (!grown)
            throw std::bad_alloc();
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        return;
    }
    capacity = (capacity + huge_page - 1) / huge_page * huge_page;
    if (!mapped_) {
        Mapping mapping = spare_mappings().take();
        if (!mapping.data) {
            void* fresh =
                mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (fresh == MAP_FAILED)
                throw std::bad_alloc();
            // A hint: without huge pages the store works the same, only its first touch
            // costs more.
            madvise(fresh, capacity, MADV_HUGEPAGE);
            mapping = {static_cast<char*>(fresh), capacity};
        }
        if (size_)
            std::memcpy(mapping.data, data_, size_);
        std::free(data_);
        data_ = mapping.data;
        capacity_ = mapping.capacity;
        mapped_ = true;
        if (capacity_ >= needed)
            return;
    }
    void* grown = mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED)
        throw std::bad_alloc();
    madvise(grown, capacity, MADV_HUGEPAGE);
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

// ---- Recordset ----

namespace {

// The rows of a recordset without an open: one shared empty result.
const std::shared_ptr<const RecordRows>& no_rows()
{
    static const std::shared_ptr<const RecordRows> empty = std::make_shared<const RecordRows>();
    return empty;
}

}  // namespace

Recordset::Recordset() : rows_(no_rows()) {}

Recordset::~Recordset()
{
    attach(nullptr);
}

void Recordset::attach(Connection* connection)
{
    if (connection_ == connection)
        return;
    if (connection_) {
        // A pending record belongs to the ledger it was added on.
        store();
        connection_->forget(this);
    }
    connection_ = connection;
    if (connection_)
        connection_->attached_.push_back(this);
}

bool Recordset::attached() const
{
    return connection_ != nullptr;
}

bool Recordset::open(const QString& statement, const QVariantList& values)
{
    if (connection_)
        connection_->store_added_records();
    else
        store();
    clear_rows();
    last_error_.clear();

    sqlite3* db = connection_ ? connection_->db_ : nullptr;
    if (connection_ && changes_schema(statement))
        connection_->forget_kept_statements();
    const Statement prepared = prepare(db, statement, values, &last_error_);
    if (!prepared)
        return false;
    sqlite3_stmt* raw = prepared.get();
    auto rows = std::make_shared<RecordRows>();
    const int column_count = sqlite3_column_count(raw);
    for (int column = 0; column < column_count; ++column) {
        const QString name = QString::fromUtf8(sqlite3_column_name(raw, column));
        rows->columns_.append(name);
        // With two equal names the first one answers, as it would in a lookup by name.
        if (!rows->column_index_.contains(column_key(name)))
            rows->column_index_.insert(column_key(name), column);
    }
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) rows->append_row(raw);
    if (rc != SQLITE_DONE) {
        last_error_ = sqlite_error(db);
        return false;
    }
    rows_ = std::move(rows);
    table_ = single_table_of(statement);
    return true;
}

bool Recordset::open_table(const QString& table)
{
    return open(QStringLiteral("SELECT * FROM ") + quoted_identifier(table));
}

void Recordset::close()
{
    store();
    clear_rows();
}

bool Recordset::add()
{
    const bool stored = store();
    if (table_.isEmpty()) {
        last_error_ = QStringLiteral("no table to add a record to");
        return false;
    }
    adding_ = true;
    return stored;
}

void Recordset::write_text(const QString& column, const QString& value)
{
    write_value(column, value);
}

void Recordset::write_number(const QString& column, double value)
{
    write_value(column, value);
}

void Recordset::write_integer(const QString& column, int value)
{
    write_value(column, value);
}

void Recordset::write_yesno(const QString& column, bool value)
{
    write_value(column, value ? 1 : 0);
}

void Recordset::write_datetime(const QString& column, const QDateTime& value)
{
    write_value(column, value.isValid() ? QVariant(iso_datetime(value)) : QVariant());
}

void Recordset::write_date(const QString& column, const QDate& value)
{
    write_value(column, value.isValid() ? QVariant(iso_date(value)) : QVariant());
}

bool Recordset::store()
{
    if (!adding_)
        return true;
    adding_ = false;
    const auto values = std::exchange(pending_, {});
    last_error_.clear();
    if (!connection_ || !connection_->db_) {
        last_error_ = not_open_error;
        return false;
    }
    // The text names the columns in the order they were written: records of one shape share
    // one kept statement.
    QString statement = QStringLiteral("INSERT INTO ") + quoted_identifier(table_);
    QVariantList bound;
    if (values.empty()) {
        statement += QStringLiteral(" DEFAULT VALUES");
    } else {
        bound.reserve(qsizetype(values.size()));
        QString marks;
        statement += QStringLiteral(" (");
        for (const auto& [name, value] : values) {
            if (!bound.isEmpty()) {
                statement += u',';
                marks += u',';
            }
            statement += quoted_identifier(name);
            marks += u'?';
            bound.append(value);
        }
        statement += QStringLiteral(") VALUES (") + marks + u')';
    }
    sqlite3* db = connection_->db_;
    sqlite3_stmt* prepared = connection_->kept_statement(statement, &last_error_);
    if (!prepared)
        return false;
    const bool stored =
        bind_values(db, prepared, bound, &last_error_) && step_to_end(db, prepared, &last_error_);
    // Ready for the next record of this shape, its texts released.
    sqlite3_reset(prepared);
    sqlite3_clear_bindings(prepared);
    return stored;
}

QString Recordset::last_error() const
{
    return last_error_;
}

void Recordset::write_value(const QString& column, const QVariant& value)
{
    if (!adding_) {
        last_error_ = QStringLiteral("no added record");
        return;
    }
    const QString key = column_key(column);
    if (pending_.empty())
        pending_.reserve(16);  // a record's columns without growing step by step
    for (auto& [name, pending] : pending_) {
        if (column_key(name) == key) {
            pending = value;
            return;
        }
    }
    pending_.emplace_back(column, value);
}

QString Recordset::read_text(const QString& column) const
{
    return rows_->text(current_, rows_->column_index(column));
}

double Recordset::read_number(const QString& column) const
{
    return rows_->number(current_, rows_->column_index(column));
}

int Recordset::read_integer(const QString& column) const
{
    return rows_->integer(current_, rows_->column_index(column));
}

bool Recordset::read_yesno(const QString& column) const
{
    return rows_->yesno(current_, rows_->column_index(column));
}

QDateTime Recordset::read_datetime(const QString& column) const
{
    return rows_->datetime(current_, rows_->column_index(column));
}

double Recordset::read_number(int column) const
{
    return rows_->number(current_, column);
}

double Recordset::sum_of(const QString& column)
{
    const int index = column_index(column);
    double total = 0;
    for (first(); !end_of_data(); next()) total += read_number(index);
    return total;
}

int Recordset::read_integer(int column) const
{
    return rows_->integer(current_, column);
}

void Recordset::first()
{
    current_ = 0;
}

void Recordset::next()
{
    if (current_ < rows_->row_count())
        ++current_;
}

int Recordset::record_count() const
{
    return rows_->row_count();
}

bool Recordset::end_of_data() const
{
    return current_ >= rows_->row_count();
}

QStringList Recordset::column_names() const
{
    return rows_->column_names();
}

int Recordset::column_index(const QString& column) const
{
    return rows_->column_index(column);
}

std::shared_ptr<const RecordRows> Recordset::rows() const
{
    return rows_;
}

void Recordset::clear_rows()
{
    table_.clear();
    rows_ = no_rows();
    current_ = 0;
}

}  // namespace platform
