// Item reading of arbitrary bytes: every item read moves the position on, so reading item by item
// to the end of the file always ends; the only error on the way is reading past the end.
#include "fuzz_support.h"

#include "rt/detail/files/buffered_file.h"
#include "rt/detail/statements/file_table.h"
#include "rt/error.h"
#include "rt/files.h"
#include "rt/sequential.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = fuzz::scratchPath("items");
    // Blank lines, which item reading passes over, up to just before the end of the first window.
    static const QByteArray prefix =
        QByteArray(rt::BufferedFile::kBufferSize - 8, ' ') + QByteArray("\r\n");
    const QByteArray content = fuzz::contentOf(data, size, prefix);
    fuzz::writeFile(path, content);

    rt::open(path, rt::Mode::Input, 1);
    const rt::OpenFile& file = rt::files().file(1, rt::modes(rt::Mode::Input));
    try {
        while (!rt::eof(1)) {
            qint64 before = file.position();
            std::vector<QString> items = rt::inputItems(1, 1);
            qint64 consumed = file.position() - before;
            if (consumed <= 0 || file.position() > content.size()) {
                fuzz::fail("an item read moves the position on, and not past the end");
            }
            if (items.size() != 1 || items.front().size() > consumed) {
                fuzz::fail("an item is made of the bytes it consumed");
            }
        }
    } catch (const rt::RuntimeError& error) {
        if (error.code() != rt::ErrorCode::InputPastEnd) {
            fuzz::fail("reading past the end is the only error of item reading");
        }
    }
    rt::close(1);
    return 0;
}
