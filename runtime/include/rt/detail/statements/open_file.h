#pragma once

#include "rt/detail/files/buffered_file.h"
#include "rt/detail/files/replacement.h"
#include "rt/files.h"

#include <QString>

#include <memory>
#include <optional>

namespace rt {

// One file open under a number.
class OpenFile {
  public:
    // Opens the host file `path` in `mode`: output goes into a new file beside it, which takes
    // its place on close().
    static std::unique_ptr<OpenFile> open(Mode mode, const QString& path, qint64 recordLength);

    // Output goes into a new file that takes the old one's place through `replacement`.
    OpenFile(Mode mode, QString path, BufferedFile data, qint64 recordLength,
             std::optional<Replacement> replacement);
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Without close(), an output file is abandoned and the named file keeps its old content.
    ~OpenFile();

    [[nodiscard]] Mode mode() const { return mode_; }
    // Random, binary and append files are written where they are, not replaced.
    [[nodiscard]] bool writesInPlace() const {
        return mode_ == Mode::Random || mode_ == Mode::Binary || mode_ == Mode::Append;
    }
    [[nodiscard]] const QString& path() const { return path_; }
    BufferedFile& data() { return data_; }
    [[nodiscard]] qint64 recordLength() const { return recordLength_; }

    // The next byte of sequential input or output, from 0.
    [[nodiscard]] qint64 position() const { return position_; }
    void moveTo(qint64 position) { position_ = position; }
    void advance(qint64 count) { position_ += count; }
    // The print column of sequential output, from 1.
    [[nodiscard]] qint64 column() const { return column_; }
    void setColumn(qint64 column) { column_ = column; }
    // Whether the last record or byte read lay beyond the end of the file.
    [[nodiscard]] bool readPastEnd() const { return readPastEnd_; }
    void setReadPastEnd(bool past) { readPastEnd_ = past; }

    void flush() { data_.flush(); }
    // All output is in the named file afterwards. A file written in place whose writes are not
    // yet on disk comes back, unlocked, for its sync; an output file is on disk already.
    [[nodiscard]] std::optional<RawFile> close();

  private:
    Mode mode_;
    QString path_;
    BufferedFile data_;
    qint64 recordLength_;
    std::optional<Replacement> replacement_;
    qint64 position_ = 0;
    qint64 column_ = 1;
    bool readPastEnd_ = false;
};

}  // namespace rt
