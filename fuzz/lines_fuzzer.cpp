// Line reading of arbitrary bytes gives every byte back, as the lines and their line ends: a line
// is what lies before the next LF, less one CR before it; the last line may end without an LF.
#include "fuzz_support.h"

#include "rt/codepage.h"
#include "rt/detail/files/buffered_file.h"
#include "rt/detail/statements/file_table.h"
#include "rt/files.h"
#include "rt/sequential.h"

namespace {

QByteArray lineOf(QByteArray consumed) {
    if (consumed.endsWith('\n')) {
        consumed.chop(1);
    }
    if (consumed.endsWith('\r')) {
        consumed.chop(1);
    }
    return consumed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = fuzz::scratchPath("lines");
    // One long line that ends just before the end of the first window.
    static const QByteArray prefix =
        QByteArray(rt::BufferedFile::kBufferSize - 8, 'x') + QByteArray("\r\n");
    const QByteArray content = fuzz::contentOf(data, size, prefix);
    fuzz::writeFile(path, content);

    rt::open(path, rt::Mode::Input, 1);
    const rt::OpenFile& file = rt::files().file(1, rt::modes(rt::Mode::Input));
    while (!rt::eof(1)) {
        qint64 before = file.position();
        QByteArray line = rt::cp1251::encode(rt::lineInput(1));
        QByteArray consumed = content.mid(before, file.position() - before);
        if (consumed.isEmpty() || file.position() > content.size()) {
            fuzz::fail("a line read moves the position on, and not past the end");
        }
        if (!consumed.endsWith('\n') && file.position() != content.size()) {
            fuzz::fail("only the last line ends without an LF");
        }
        qsizetype firstLineFeed = consumed.indexOf('\n');
        if (firstLineFeed >= 0 && firstLineFeed != consumed.size() - 1) {
            fuzz::fail("a line read stops at the first LF");
        }
        if (line != lineOf(consumed)) {
            fuzz::fail("a line is its bytes without the line end");
        }
    }
    rt::close(1);
    return 0;
}
