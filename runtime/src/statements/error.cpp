/*
 * Gives each error code its Russian text and builds the message a RuntimeError carries. The
 * constructor stores the code, the path and the system error, then composes the message once and
 * keeps it as a std::string in what_. message() composes the same text afresh as a QString, adding
 * the displayed name when a path is set.
 */
#include "rt/error.h"

#include "rt/detail/files/host_name.h"

namespace rt {

QString errorText(ErrorCode code) {
    switch (code) {
        case ErrorCode::InvalidCall:
            return QStringLiteral("Недопустимый вызов процедуры");
        case ErrorCode::Overflow:
            return QStringLiteral("Переполнение");
        case ErrorCode::OutOfMemory:
            return QStringLiteral("Недостаточно памяти");
        case ErrorCode::InternalError:
            return QStringLiteral("Внутренняя ошибка");
        case ErrorCode::BadFileNumber:
            return QStringLiteral("Неверное имя или номер файла");
        case ErrorCode::FileNotFound:
            return QStringLiteral("Файл не найден");
        case ErrorCode::BadFileMode:
            return QStringLiteral("Неверный режим файла");
        case ErrorCode::FileAlreadyOpen:
            return QStringLiteral("Файл уже открыт");
        case ErrorCode::IoError:
            return QStringLiteral("Ошибка ввода-вывода");
        case ErrorCode::DiskFull:
            return QStringLiteral("Диск заполнен");
        case ErrorCode::BadRecordLength:
            return QStringLiteral("Неверная длина записи");
        case ErrorCode::InputPastEnd:
            return QStringLiteral("Чтение за концом файла");
        case ErrorCode::BadRecordNumber:
            return QStringLiteral("Неверный номер записи");
        case ErrorCode::TooManyFiles:
            return QStringLiteral("Слишком много открытых файлов");
        case ErrorCode::PermissionDenied:
            return QStringLiteral("Доступ запрещён");
        case ErrorCode::PathFileAccess:
            return QStringLiteral("Ошибка доступа к пути или файлу");
        case ErrorCode::PathNotFound:
            return QStringLiteral("Путь не найден");
    }
    // Reached by a value that has no case above, so an unlisted code still yields a readable
    // message.
    return QStringLiteral("Неизвестная ошибка");
}

// message() reads code_ and path_, so both must be declared before what_ in the class: members are
// initialised in declaration order, whatever this list says.
RuntimeError::RuntimeError(ErrorCode code, QString path, int systemError)
    : code_(code),
      path_(std::move(path)),
      systemError_(systemError),
      what_(message().toStdString()) {}

QString RuntimeError::message() const {
    QString text = QStringLiteral("Ошибка %1: %2").arg(number()).arg(errorText(code_));
    if (!path_.isEmpty()) {
        // Appended rather than passed through arg(), so a percent sign in a file name is never
        // taken for a place marker.
        text += QStringLiteral(": ") + displayedName(path_);
    }
    return text;
}

}  // namespace rt
