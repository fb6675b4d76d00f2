// A Write-style line of two texts without double quotes (and, being one line, without line ends)
// reads back as those two texts by item reading, and as the whole quoted line by line reading.
#include "fuzz_support.h"

#include "rt/codepage.h"
#include "rt/files.h"
#include "rt/sequential.h"

#include <algorithm>

namespace {

QString textOf(QByteArrayView bytes) {
    QByteArray text = bytes.toByteArray();
    text.removeIf([](char byte) { return byte == '"' || byte == '\r' || byte == '\n'; });
    return rt::cp1251::decode(text);
}

}  // namespace

// The input: a byte whose lowest bit chooses one statement or two, a byte with the length of the
// first text, then the first text and the second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = fuzz::scratchPath("roster");
    if (size < 2) {
        return 0;
    }
    const QByteArrayView rest(data + 2, static_cast<qsizetype>(size - 2));
    const bool oneStatement = (data[0] & 1) != 0;
    const qsizetype firstLength = std::min<qsizetype>(data[1], rest.size());
    const QString first = textOf(rest.first(firstLength));
    const QString second = textOf(rest.sliced(firstLength));

    rt::open(path, rt::Mode::Output, 1);
    if (oneStatement) {
        rt::write(1, {first, second});
    } else {
        rt::write(1, {first}, rt::Ending::Separator);
        rt::write(1, {second});
    }
    rt::close(1);

    rt::open(path, rt::Mode::Input, 1);
    std::vector<QString> items = rt::inputItems(1, 2);
    if (items.size() != 2 || items[0] != first || items[1] != second || !rt::eof(1)) {
        fuzz::fail("item reading gives back the two texts and reaches the end");
    }
    rt::close(1);

    rt::open(path, rt::Mode::Input, 1);
    QString line = rt::lineInput(1);
    if (line != QStringLiteral("\"%1\",\"%2\"").arg(first, second) || !rt::eof(1)) {
        fuzz::fail("line reading gives back the whole quoted line");
    }
    rt::close(1);
    return 0;
}
