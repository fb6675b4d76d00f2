#pragma once

#include <QString>

#include <exception>
#include <string>

namespace rt {

// The runtime's error numbers. A program never handles them: the first one ends it with a report.
enum class ErrorCode : int {
    InvalidCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    InternalError = 51,
    BadFileNumber = 52,
    FileNotFound = 53,
    BadFileMode = 54,
    FileAlreadyOpen = 55,
    IoError = 57,
    DiskFull = 61,
    BadRecordLength = 59,
    InputPastEnd = 62,
    BadRecordNumber = 63,
    TooManyFiles = 67,
    PermissionDenied = 70,
    PathFileAccess = 75,
    PathNotFound = 76,
};

// The Russian text of an error number.
[[nodiscard]] QString errorText(ErrorCode code);

// The one exception type of the runtime: an error number, its message and the file concerned.
class RuntimeError : public std::exception {
  public:
    RuntimeError(ErrorCode code, QString path, int systemError = 0);

    [[nodiscard]] ErrorCode code() const { return code_; }
    [[nodiscard]] int number() const { return static_cast<int>(code_); }
    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] int systemError() const { return systemError_; }
    // "Ошибка 53: Файл не найден: /path", the line the report shows.
    [[nodiscard]] QString message() const;
    [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

  private:
    ErrorCode code_;
    QString path_;
    int systemError_;
    std::string what_;
};

}  // namespace rt
