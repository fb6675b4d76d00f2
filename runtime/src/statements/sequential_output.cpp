/*
 * Writes sequential output to files open for Output or Append. print() puts out text, zone jumps
 * and spaces as given, while write() quotes strings and separates items with commas. Both go
 * through LineWriter::text(), which encodes to CP1251 and advances the file's position and column
 * together. That column outlives the call, so a line can be continued by the next one.
 */
#include "rt/codepage.h"
#include "rt/detail/statements/file_table.h"
#include "rt/sequential.h"

#include <QLocale>

namespace rt {

namespace {

constexpr qint64 kZoneWidth = 14;

class LineWriter {
  public:
    explicit LineWriter(qint16 number)
        : file_(files().file(number, modes(Mode::Output, Mode::Append))) {}

    void text(QStringView text) {
        // Encoded first, because position and column count bytes of the file, not UTF-16 units.
        QByteArray bytes = cp1251::encode(text);
        file_.data().write(file_.position(), bytes.constData(), bytes.size());
        file_.advance(bytes.size());
        qsizetype lastLineEnd = bytes.lastIndexOf('\n');
        // Columns start at 1. After "ab", CR LF, "cd" there are 6 bytes with the line feed at
        // index 3, so the column becomes 3.
        file_.setColumn(lastLineEnd < 0 ? file_.column() + bytes.size()
                                        : bytes.size() - lastLineEnd);
    }
    void spaces(qint64 count) {
        if (count > 0) {
            text(QString(count, QLatin1Char(' ')));
        }
    }
    void nextZone() {
        // Zones start at columns 1, 15, 29 and so on. From column 5 this writes 10 spaces to reach
        // 15; from 15 itself it writes a full 14.
        spaces(((file_.column() - 1) / kZoneWidth + 1) * kZoneWidth + 1 - file_.column());
    }
    void end(Ending ending) {
        if (ending == Ending::LineEnd) {
            text(u"\r\n");
        }
    }

  private:
    OpenFile& file_;
};

// For numbers alone: write() handles strings before calling this, and std::get would throw on one.
QString numberText(const std::variant<QString, qint64, double>& item) {
    if (const auto* whole = std::get_if<qint64>(&item)) {
        return QString::number(*whole);
    }
    // The fewest digits that read back as the same double, with a point whatever the locale.
    return QString::number(std::get<double>(item), 'g', QLocale::FloatingPointShortest);
}

}  // namespace

WriteItem::WriteItem(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
            item_ = value.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            item_ = value.toDouble();
            break;
        default:
            // Types not listed become text, so write() puts them in quotes.
            item_ = value.toString();
            break;
    }
}

void print(qint16 number, std::initializer_list<PrintItem> items, Ending ending) {
    LineWriter line(number);
    for (const PrintItem& item : items) {
        const auto& value = item.value();
        if (const auto* text = std::get_if<QString>(&value)) {
            line.text(*text);
        } else if (std::holds_alternative<NextZone>(value)) {
            line.nextZone();
        } else {
            line.spaces(std::get<Spaces>(value).count);
        }
    }
    line.end(ending);
}

void write(qint16 number, std::initializer_list<WriteItem> items, Ending ending) {
    LineWriter line(number);
    auto left = static_cast<qsizetype>(items.size());
    for (const WriteItem& item : items) {
        if (const auto* text = std::get_if<QString>(&item.value())) {
            line.text(QLatin1Char('"') + *text + QLatin1Char('"'));
        } else {
            line.text(numberText(item.value()));
        }
        // A comma follows the last item only when the caller asks for a separator, which lets the
        // next write() go on in the same line.
        if (--left > 0 || ending == Ending::Separator) {
            line.text(u",");
        }
    }
    line.end(ending);
}

}  // namespace rt
