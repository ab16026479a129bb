// Reads the first worksheet of an .xlsx file: a zip of XML parts. Every part is unpacked into a
// buffer of bounded size (the size written in the zip is not trusted), and parsed without
// document types, so a bomb or entity tricks end in a refusal instead of exhausting memory.

#include "platform/conversions.h"
#include "platform/workbook.h"

#include <minizip/unzip.h>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <tuple>

namespace platform::workbook_detail {

namespace {

using OpenError = Workbook::OpenError;

constexpr unsigned parse_options =
    pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_embed_pcdata;

// The element or attribute name without its namespace prefix ("x:row" -> "row").
std::string_view local_name(const char* name)
{
    const std::string_view full(name);
    const auto colon = full.find(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node node : parent.children())
        if (local_name(node.name()) == name)
            return node;
    return {};
}

// The attribute `name` in any namespace ("r:id" answers "id").
pugi::xml_attribute attribute(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_attribute a : node.attributes())
        if (local_name(a.name()) == name)
            return a;
    return {};
}

// Decodes the _xHHHH_ escapes that spreadsheet programs write for control characters.
QString spreadsheet_text(const char* utf8)
{
    QString text = QString::fromUtf8(utf8);
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString decoded;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                decoded.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        decoded.append(text[i]);
    }
    return decoded;
}

// The text of an <si> or <is> element: its <t>, or the <t> of each run; phonetic hints skipped.
QString rich_text(pugi::xml_node holder)
{
    QString text;
    for (pugi::xml_node node : holder.children()) {
        const std::string_view name = local_name(node.name());
        if (name == "t")
            text += spreadsheet_text(node.text().get());
        else if (name == "r")
            text += spreadsheet_text(child(node, "t").text().get());
    }
    return text;
}

// Whether a number format shows a date or a time: outside quoted text, escapes and colours it
// holds one of the letters y, m, d, h or s.
bool is_date_format_code(std::string_view code)
{
    bool quoted = false;
    bool bracket = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (bracket) {
            // [h], [mm], [ss] are elapsed times; [Red] or [$-804] are not.
            if (c == ']')
                bracket = false;
            else if (std::strchr("hHmMsS", c) && i > 0 && code[i - 1] == '[')
                return true;
        } else if (c == '[') {
            bracket = true;
        } else if (std::strchr("yYmMdDhHsS", c)) {
            return true;
        }
    }
    return false;
}

bool is_builtin_date_format(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58) || (id >= 71 && id <= 81);
}

// A date serial as the lists show dates (2012年4月5日, with the time of day when set).
QString serial_to_text(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)  // up to 9999-12-31
        return number_to_text(serial);
    const qint64 milliseconds = std::llround(serial * 86400000.0);
    qint64 days = milliseconds / 86400000;
    const int in_day = int(milliseconds % 86400000);
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days);
    else  // before the leap day that the 1900 date system counts but never was
        date = QDate(1899, 12, 31).addDays(days);
    const QTime time = QTime(0, 0).addMSecs((in_day + 500) / 1000 * 1000);
    return datetime_to_text(QDateTime(date, time));
}

class Zip {
public:
    explicit Zip(const QString& path) : file_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Zip()
    {
        if (file_)
            unzClose(file_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;
    bool is_open() const { return file_ != nullptr; }

    // The unpacked bytes of the part `name` (no leading "/"); `found` false when absent.
    OpenError read(const std::string& name, std::string* bytes, bool* found)
    {
        bytes->clear();
        *found = unzLocateFile(file_, name.c_str(), 2) == UNZ_OK;
        if (!*found)
            return OpenError::none;
        if (unzOpenCurrentFile(file_) != UNZ_OK)
            return OpenError::malformed;
        // Room for the size the zip gives, within the bound, so that a large part is not copied
        // again each time its buffer grows; the read still stops at the bound whatever it says.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(file_, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK)
            bytes->reserve(std::size_t(
                std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(Workbook::max_part_bytes))));
        char chunk[65536];
        int got = 0;
        OpenError result = OpenError::none;
        while ((got = unzReadCurrentFile(file_, chunk, sizeof chunk)) > 0) {
            if (qint64(bytes->size()) + got > Workbook::max_part_bytes) {
                result = OpenError::too_large;
                break;
            }
            bytes->append(chunk, std::size_t(got));
        }
        if (got < 0)
            result = OpenError::malformed;
        // Closing checks the part's checksum once it was read to its end.
        if (unzCloseCurrentFile(file_) != UNZ_OK && result == OpenError::none)
            result = OpenError::malformed;
        return result;
    }

private:
    unzFile file_;
};

// Where a relationship's target lies: relative to the folder of the part that names it.
std::string resolve(const std::string& from_part, const std::string& target)
{
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    std::string folder = from_part.substr(0, from_part.rfind('/') + 1);
    std::string rest = target;
    while (rest.rfind("../", 0) == 0) {
        rest.erase(0, 3);
        const auto cut = folder.find_last_of('/', folder.size() >= 2 ? folder.size() - 2 : 0);
        folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
    }
    return folder + rest;
}

std::string relationships_of(const std::string& part)
{
    const auto slash = part.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + name + ".rels";
}

struct Reader {
    Zip zip;
    std::string bytes;  // the buffer of the part being parsed
    pugi::xml_document document;

    explicit Reader(const QString& path) : zip(path) {}

    // Unpacks and parses `name`; `found` false when the zip has no such part.
    OpenError load(const std::string& name, bool* found)
    {
        document.reset();
        if (const OpenError error = zip.read(name, &bytes, found); error != OpenError::none)
            return error;
        if (!*found)
            return OpenError::none;
        const pugi::xml_parse_result parsed =
            document.load_buffer_inplace(bytes.data(), bytes.size(), parse_options);
        if (parsed.status == pugi::status_out_of_memory)
            return OpenError::too_large;  // a node per cell, even per empty one, beyond the limit
        return parsed ? OpenError::none : OpenError::malformed;
    }

    // Target of the first relationship of `part` whose type ends in `type` or has id `id`.
    OpenError relationship(const std::string& part, std::string_view type, std::string_view id,
                           std::string* target)
    {
        bool found = false;
        if (const OpenError error = load(relationships_of(part), &found); error != OpenError::none)
            return error;
        for (pugi::xml_node r : child(document, "Relationships").children()) {
            const std::string_view r_type = attribute(r, "Type").value();
            const bool match = id.empty() ? r_type.size() >= type.size() &&
                                                r_type.substr(r_type.size() - type.size()) == type
                                          : std::string_view(attribute(r, "Id").value()) == id;
            if (match) {
                *target = resolve(part, attribute(r, "Target").value());
                return OpenError::none;
            }
        }
        target->clear();
        return OpenError::none;
    }
};

}  // namespace

OpenError read_xlsx(const QString& path, const CellSink& put)
{
    Reader reader(path);
    if (!reader.zip.is_open())
        return OpenError::malformed;
    bool found = false;

    std::string workbook_part;
    if (const OpenError e = reader.relationship("", "/officeDocument", {}, &workbook_part);
        e != OpenError::none)
        return e;
    if (workbook_part.empty())
        workbook_part = "xl/workbook.xml";

    // The first sheet of the workbook and its date system.
    if (const OpenError e = reader.load(workbook_part, &found); e != OpenError::none)
        return e;
    if (!found)
        return OpenError::malformed;
    const pugi::xml_node workbook = child(reader.document, "workbook");
    const pugi::xml_node first_sheet = child(child(workbook, "sheets"), "sheet");
    const std::string sheet_id = attribute(first_sheet, "id").value();
    const pugi::xml_attribute date1904_attribute =
        attribute(child(workbook, "workbookPr"), "date1904");
    const bool date1904 = date1904_attribute.as_bool();
    if (sheet_id.empty())
        return OpenError::malformed;

    std::string sheet_part;
    std::string strings_part;
    std::string styles_part;
    for (auto [type, id, target] :
         {std::tuple<std::string_view, std::string_view, std::string*>{{}, sheet_id, &sheet_part},
          {"/sharedStrings", {}, &strings_part},
          {"/styles", {}, &styles_part}}) {
        if (const OpenError e = reader.relationship(workbook_part, type, id, target);
            e != OpenError::none)
            return e;
    }
    if (sheet_part.empty())
        return OpenError::malformed;

    std::vector<QString> shared_strings;
    if (!strings_part.empty()) {
        if (const OpenError e = reader.load(strings_part, &found); e != OpenError::none)
            return e;
        for (pugi::xml_node si : child(reader.document, "sst").children())
            shared_strings.push_back(rich_text(si));
    }

    // Which cell styles show dates.
    std::vector<bool> date_styles;
    if (!styles_part.empty()) {
        if (const OpenError e = reader.load(styles_part, &found); e != OpenError::none)
            return e;
        const pugi::xml_node style_sheet = child(reader.document, "styleSheet");
        std::vector<std::pair<int, bool>> custom;
        for (pugi::xml_node format : child(style_sheet, "numFmts").children())
            custom.emplace_back(attribute(format, "numFmtId").as_int(),
                                is_date_format_code(attribute(format, "formatCode").value()));
        for (pugi::xml_node xf : child(style_sheet, "cellXfs").children()) {
            const int id = attribute(xf, "numFmtId").as_int();
            bool date = is_builtin_date_format(id);
            for (const auto& [custom_id, custom_date] : custom)
                if (custom_id == id)
                    date = custom_date;
            date_styles.push_back(date);
        }
    }

    if (const OpenError e = reader.load(sheet_part, &found); e != OpenError::none)
        return e;
    if (!found)
        return OpenError::malformed;
    const pugi::xml_node sheet_data = child(child(reader.document, "worksheet"), "sheetData");
    int row = 0;
    for (pugi::xml_node row_node : sheet_data.children()) {
        if (local_name(row_node.name()) != "row")
            continue;
        const int given_row = attribute(row_node, "r").as_int();
        row = given_row > 0 ? given_row : row + 1;
        int column = 0;
        for (pugi::xml_node c : row_node.children()) {
            if (local_name(c.name()) != "c")
                continue;
            int address_row = 0;
            int address_column = 0;
            const char* reference = attribute(c, "r").value();
            column = *reference && Workbook::parse_address(QString::fromLatin1(reference),
                                                           &address_row, &address_column)
                         ? address_column
                         : column + 1;
            const std::string_view type = attribute(c, "t").value();
            const char* v = child(c, "v").text().get();
            QString text;
            if (type == "s") {
                const std::size_t index = std::size_t(std::strtoull(v, nullptr, 10));
                if (*v && index < shared_strings.size())
                    text = shared_strings[index];
            } else if (type == "inlineStr") {
                text = rich_text(child(c, "is"));
            } else if (type == "b") {
                text =
                    std::string_view(v) == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == "str" || type == "e" || !*v) {
                text = spreadsheet_text(v);
            } else {
                char* end = nullptr;
                const double number = std::strtod(v, &end);
                const std::size_t style = std::size_t(attribute(c, "s").as_uint());
                if (*end)
                    text = QString::fromUtf8(v);
                else if (style < date_styles.size() && date_styles[style])
                    text = serial_to_text(number, date1904);
                else
                    text = number_to_text(number);
            }
            if (!text.isEmpty() && !put(row, column, std::move(text)))
                return OpenError::too_large;
        }
    }
    return OpenError::none;
}

}  // namespace platform::workbook_detail
