#include "rt/codepage.h"
#include "rt/detail/statements/file_table.h"
#include "rt/error.h"
#include "rt/sequential.h"

#include <algorithm>
#include <cstring>

namespace rt {

namespace {

constexpr int kEnd = -1;

bool isLineEnd(int byte) {
    return byte == '\r' || byte == '\n';
}
bool isBlank(int byte) {
    return byte == ' ' || byte == '\t';
}

// Reads sequential input byte by byte through the file's buffer.
class InputCursor {
  public:
    explicit InputCursor(qint16 number) : file_(files().file(number, modes(Mode::Input))) {}

    int peek(qint64 ahead = 0) { return file_.data().byteAt(file_.position() + ahead); }
    std::string_view window(qint64 offset) { return file_.data().window(offset); }
    void skip(qint64 count = 1) { file_.advance(count); }
    [[nodiscard]] qint64 position() const { return file_.position(); }
    bool atEnd() { return file_.position() >= file_.data().size(); }

    // Moves past a line end: CR LF, a lone LF or a lone CR.
    void skipLineEnd() {
        if (peek() == '\r') {
            skip();
        }
        if (peek() == '\n') {
            skip();
        }
    }

    QString decodeRange(qint64 begin, qint64 end) {
        QString text;
        decodeRange(begin, end, text);
        return text;
    }
    // Into `text`, whose storage is reused.
    void decodeRange(qint64 begin, qint64 end, QString& text) {
        // Mostly the range lies in the buffer and is decoded from there.
        std::string_view available = file_.data().window(begin);
        if (static_cast<qint64>(available.size()) >= end - begin) {
            cp1251::decodeInto(QByteArrayView(available.data(), end - begin), text);
            return;
        }
        QByteArray bytes(end - begin, Qt::Uninitialized);
        file_.data().read(begin, bytes.data(), bytes.size());
        cp1251::decodeInto(bytes, text);
    }

    [[noreturn]] void throwPastEnd() { throw RuntimeError(ErrorCode::InputPastEnd, file_.path()); }

    OpenFile& file() { return file_; }

  private:
    OpenFile& file_;
};

// Whether the quote at `ahead` closes a quoted item: a comma, a line end or the end of the file
// follows it, spaces allowed between.
bool closesItem(InputCursor& in, qint64 ahead) {
    qint64 next = ahead + 1;
    while (isBlank(in.peek(next))) {
        ++next;
    }
    int after = in.peek(next);
    return after == ',' || after == kEnd || isLineEnd(after);
}

// Past the comma or line end that ends an item.
void skipDelimiter(InputCursor& in) {
    while (isBlank(in.peek())) {
        in.skip();
    }
    if (in.peek() == ',') {
        in.skip();
    } else {
        in.skipLineEnd();
    }
}

// How far from `offset` the next quote or line end lies, scanning the buffer a window at a time;
// -1 when the file ends first.
qint64 distanceToQuoteOrLineEnd(InputCursor& in, qint64 offset) {
    qint64 distance = 0;
    for (;;) {
        std::string_view available = in.window(offset + distance);
        if (available.empty()) {
            return -1;
        }
        auto stop = std::find_if(available.begin(), available.end(),
                                 [](char c) { return c == '"' || c == '\r' || c == '\n'; });
        distance += stop - available.begin();
        if (stop != available.end()) {
            return distance;
        }
    }
}

void quotedItem(InputCursor& in, QString& text) {
    in.skip();  // the opening quote
    qint64 begin = in.position();
    qint64 length = 0;
    for (;;) {
        qint64 distance = distanceToQuoteOrLineEnd(in, begin + length);
        if (distance < 0) {
            length = in.file().data().size() - begin;
            break;
        }
        length += distance;
        if (in.peek(length) != '"') {
            break;
        }
        if (closesItem(in, length)) {
            in.decodeRange(begin, begin + length, text);
            in.skip(length + 1);
            skipDelimiter(in);
            return;
        }
        ++length;
    }
    // No closing quote on the line: the item is the rest of it.
    in.decodeRange(begin, begin + length, text);
    in.skip(length);
    in.skipLineEnd();
}

void plainItem(InputCursor& in, QString& text) {
    qint64 length = 0;
    for (int byte = in.peek(); byte != kEnd && byte != ',' && !isLineEnd(byte);
         byte = in.peek(++length)) {
    }
    in.decodeRange(in.position(), in.position() + length, text);
    in.skip(length);
    if (in.peek() == ',') {
        in.skip();
    } else {
        in.skipLineEnd();
    }
    text = text.trimmed();
}

}  // namespace

void inputItems(qint16 number, std::span<QString> items) {
    InputCursor in(number);
    for (QString& item : items) {
        // Blanks and empty lines before an item are no item.
        while (isBlank(in.peek()) || isLineEnd(in.peek())) {
            in.skip();
        }
        if (in.atEnd()) {
            in.throwPastEnd();
        }
        if (in.peek() == '"') {
            quotedItem(in, item);
        } else {
            plainItem(in, item);
        }
    }
}

std::vector<QString> inputItems(qint16 number, int count) {
    std::vector<QString> items(static_cast<size_t>(std::max(count, 0)));
    inputItems(number, items);
    return items;
}

QString lineInput(qint16 number) {
    OpenFile& file = files().file(number, modes(Mode::Input));
    BufferedFile& data = file.data();
    if (file.position() >= data.size()) {
        throw RuntimeError(ErrorCode::InputPastEnd, file.path());
    }
    QByteArray gathered;
    for (;;) {
        std::string_view available = data.window(file.position());
        if (available.empty()) {
            break;
        }
        const void* found = std::memchr(available.data(), '\n', available.size());
        if (found == nullptr) {
            gathered.append(available.data(), static_cast<qsizetype>(available.size()));
            file.advance(static_cast<qint64>(available.size()));
            continue;
        }
        auto length = static_cast<qsizetype>(static_cast<const char*>(found) - available.data());
        file.advance(length + 1);
        if (gathered.isEmpty()) {
            // The common case: the whole line lies in the buffer and is decoded from there.
            if (length > 0 && available[static_cast<size_t>(length - 1)] == '\r') {
                --length;
            }
            return cp1251::decode(QByteArrayView(available.data(), length));
        }
        gathered.append(available.data(), length);
        break;
    }
    if (gathered.endsWith('\r')) {
        gathered.chop(1);
    }
    return cp1251::decode(gathered);
}

QString inputChars(qint16 number, qint64 count) {
    InputCursor in(number);
    OpenFile& file = in.file();
    if (count < 0) {
        throw RuntimeError(ErrorCode::InvalidCall, file.path());
    }
    if (file.data().size() - file.position() < count) {
        in.throwPastEnd();
    }
    QString text = in.decodeRange(file.position(), file.position() + count);
    in.skip(count);
    return text;
}

bool eof(qint16 number) {
    OpenFile& file = files().file(number, ~0);
    if (file.mode() == Mode::Random || file.mode() == Mode::Binary) {
        return file.readPastEnd();
    }
    return file.position() >= file.data().size();
}

}  // namespace rt
