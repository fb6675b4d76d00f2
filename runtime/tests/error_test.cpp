/*
 * Checks how a runtime error turns into the text a user reads: a number, words in Russian and,
 * where there is one, the file concerned. One table drives system errno values through the
 * throwing helper and inspects the caught error; the others build errors directly from a code. All
 * compare whole messages, so a change in wording, separators or numbering fails here. The tests
 * share no state and can run in any order.
 */
#include "rt/error.h"

#include "rt/detail/files/host_name.h"
#include "rt/detail/files/system_error.h"
#include "rt/test_support.h"

#include <cerrno>
#include <cstring>

namespace {

// How a failed system call's errno becomes the number and the words of the report.
TEST(SystemErrors, BecomeTheReportsNumberAndMessage) {
    struct Case {
        int errnoValue;
        // Several errno values share one number: EACCES and EROFS both give 70, so the number
        // alone does not tell the cause.
        int number;
        const char* message;
    };
    const Case cases[] = {
        {ENOENT, 53, "Файл не найден"},
        {ENOTDIR, 76, "Путь не найден"},
        {EACCES, 70, "Доступ запрещён"},
        {EPERM, 70, "Доступ запрещён"},
        {EROFS, 70, "Доступ запрещён"},
        {ETXTBSY, 70, "Доступ запрещён"},
        {ENOSPC, 61, "Диск заполнен"},
        {EDQUOT, 61, "Диск заполнен"},
        {EFBIG, 61, "Диск заполнен"},
        {EISDIR, 75, "Ошибка доступа к пути или файлу"},
        {ENXIO, 75, "Ошибка доступа к пути или файлу"},
        {ENODEV, 75, "Ошибка доступа к пути или файлу"},
        {ENAMETOOLONG, 75, "Ошибка доступа к пути или файлу"},
        {ELOOP, 75, "Ошибка доступа к пути или файлу"},
        {EINVAL, 75, "Ошибка доступа к пути или файлу"},
        {EMFILE, 67, "Слишком много открытых файлов"},
        {ENFILE, 67, "Слишком много открытых файлов"},
        {EIO, 57, "Ошибка ввода-вывода"},
        // Any other error is an input or output error.
        {EBUSY, 57, "Ошибка ввода-вывода"},
        {EXDEV, 57, "Ошибка ввода-вывода"},
        {ESPIPE, 57, "Ошибка ввода-вывода"},
    };
    const QString path = QStringLiteral("/дом/ГруппаМенежмент");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.errnoValue));
        try {
            rt::throwSystemError(c.errnoValue, path);
        } catch (const rt::RuntimeError& error) {
            EXPECT_EQ(error.number(), c.number);
            // The errno survives the mapping, which keeps causes apart when their numbers and
            // words are the same.
            EXPECT_EQ(error.systemError(), c.errnoValue);
            EXPECT_EQ(error.path(), path);
            // The number fills %1 first; the two-argument arg then fills %2 and %3 in one pass, so
            // a percent sign in the words is not taken for a place marker. ENOENT gives "Ошибка
            // 53: Файл не найден: " and then the path.
            EXPECT_EQ(error.message(), QStringLiteral("Ошибка %1: %2: %3")
                                           .arg(c.number)
                                           .arg(QString::fromUtf8(c.message), path));
            EXPECT_EQ(QString::fromUtf8(error.what()), error.message());
        }
    }
}

// A folder named by bytes that are not UTF-8 shows them as escapes; the error keeps the path.
TEST(SystemErrors, ShowTheBytesOfAPathThatAreNotText) {
    // CF opens a two-byte UTF-8 sequence, but F0 cannot continue one, and FF never occurs in
    // UTF-8.
    const QString path = rt::sys::decodedName("/home/\xCF\xF0\xFF/help.txt");
    const rt::RuntimeError error(rt::ErrorCode::FileNotFound, path, ENOENT);
    EXPECT_EQ(error.message(),
              QStringLiteral("Ошибка 53: Файл не найден: /home/\\xCF\\xF0\\xFF/help.txt"));
    EXPECT_EQ(QString::fromUtf8(error.what()), error.message());
    // The escapes are for display only: encoding the stored path must give back the exact bytes,
    // or the name would no longer reach the same folder.
    EXPECT_EQ(rt::sys::encodedName(error.path()), QByteArray("/home/\xCF\xF0\xFF/help.txt"));
}

// The runtime's own errors, which no system call gives, and what their reports say: the number,
// the words, and the file where there is one.
TEST(RuntimeErrors, SayTheirNumberAndWords) {
    struct Case {
        rt::ErrorCode code;
        const char* message;
    };
    const Case cases[] = {
        {rt::ErrorCode::InvalidCall, "Ошибка 5: Недопустимый вызов процедуры"},
        {rt::ErrorCode::Overflow, "Ошибка 6: Переполнение"},
        {rt::ErrorCode::OutOfMemory, "Ошибка 7: Недостаточно памяти"},
        {rt::ErrorCode::InternalError, "Ошибка 51: Внутренняя ошибка"},
        {rt::ErrorCode::BadFileNumber, "Ошибка 52: Неверное имя или номер файла"},
        {rt::ErrorCode::BadFileMode, "Ошибка 54: Неверный режим файла"},
        {rt::ErrorCode::FileAlreadyOpen, "Ошибка 55: Файл уже открыт"},
        {rt::ErrorCode::BadRecordLength, "Ошибка 59: Неверная длина записи"},
        {rt::ErrorCode::InputPastEnd, "Ошибка 62: Чтение за концом файла"},
        {rt::ErrorCode::BadRecordNumber, "Ошибка 63: Неверный номер записи"},
    };
    for (const Case& c : cases) {
        // With an empty path the message ends after the words, without a trailing colon.
        EXPECT_EQ(rt::RuntimeError(c.code, QString()).message(), QString::fromUtf8(c.message));
        // A file number such as "#7" can stand where a path would, after the same separator.
        EXPECT_EQ(rt::RuntimeError(c.code, QStringLiteral("#7")).message(),
                  QString::fromUtf8(c.message) + ": #7");
    }
}

}  // namespace
