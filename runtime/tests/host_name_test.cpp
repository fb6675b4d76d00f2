#include "rt/detail/files/host_name.h"
#include "rt/detail/statements/file_table.h"
#include "rt/files.h"
#include "rt/paths.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using rt::sys::decodedName;
using rt::sys::encodedName;

// Names as folders and files have them: UTF-8, Windows-1251 and CP866 bytes, and every way a
// byte sequence can fail to be UTF-8.
TEST(HostNames, EveryNameComesBackByteForByte) {
    struct Case {
        QByteArray bytes;
        // How a report shows it.
        QString shown;
    };
    const Case cases[] = {
        {"/home/user/ГруппаМенежмент", "/home/user/ГруппаМенежмент"},
        {"\xF0\x9F\x93\x81 \xEF\xBB\xBFx", "\U0001F4C1 \uFEFFx"},
        {"old\xFF", "old\\xFF"},
        {"\xCF\xF0\xE8\xEC\xE5\xF0", "\\xCF\\xF0\\xE8\\xEC\\xE5\\xF0"},
        {"\x88\xA3\xE0\xEB", "\\x88\\xA3\\xE0\\xEB"},
        // Cut short, overlong, a surrogate, past U+10FFFF, a continuation alone.
        {"\xD0", "\\xD0"},
        {"\xC0\xAF", "\\xC0\\xAF"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"\x80П", "\\x80П"},
        {"\xE0\x41\xD0\x9F", "\\xE0AП"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toPercentEncoding().toStdString());
        const QString path = decodedName(c.bytes);
        EXPECT_EQ(encodedName(path), c.bytes);
        EXPECT_EQ(rt::displayedName(path), c.shown);
    }
}

// A name that is UTF-8 keeps the bytes it always had, and the text it always read as.
TEST(HostNames, UnicodeNamesAreAsBefore) {
    // Block by block: one name each, of every code point in it.
    for (char32_t block = 0; block <= 0x10FFFF; block += 0x1000) {
        QString text;
        for (char32_t codePoint = std::max(block, char32_t{1}); codePoint < block + 0x1000;
             ++codePoint) {
            if (codePoint < 0xD800 || codePoint > 0xDFFF) {
                text += QStringView(QChar::fromUcs4(codePoint));
            }
        }
        const QByteArray bytes = QFile::encodeName(text);
        ASSERT_EQ(decodedName(bytes), text) << static_cast<unsigned>(block);
        ASSERT_EQ(encodedName(text), bytes) << static_cast<unsigned>(block);
    }
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const QByteArray bytes{static_cast<char>(first), static_cast<char>(second)};
            ASSERT_EQ(encodedName(decodedName(bytes)), bytes) << first << ' ' << second;
        }
    }
}

// A program directory named by such bytes, reached by the test through a plain link.
class ByteNamedProgramFolder : public ::testing::Test {
  protected:
    ByteNamedProgramFolder() {
        const QByteArray root = QFile::encodeName(root_.path());
        EXPECT_EQ(::mkdir(root + '/' + kName, 0777), 0);
        EXPECT_EQ(::symlink(kName, root + "/folder"), 0);
        folder_ = decodedName(root + '/' + kName);
        rt::testing::setProgramDirectory(folder_);
    }
    ~ByteNamedProgramFolder() override {
        rt::files().abandonAll();
        rt::testing::setProgramDirectory(QString());
        const QByteArray root = QFile::encodeName(root_.path());
        ::rename(root + '/' + kName, root + "/named");
    }
    ByteNamedProgramFolder(const ByteNamedProgramFolder&) = delete;
    ByteNamedProgramFolder& operator=(const ByteNamedProgramFolder&) = delete;

    [[nodiscard]] QString reached(const QString& name) const {
        return root_.filePath("folder/" + name);
    }
    void put(const QString& name, const QByteArray& bytes) const {
        QFile file(reached(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }

    static constexpr char kName[] = "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB\xFF";
    QTemporaryDir root_;
    QString folder_;
    rt::testing::ScriptedDialogs dialogs_;
};

// What a replace finds in such a folder: a link, and beside its target the copy that a killed
// replace left.
TEST_F(ByteNamedProgramFolder, AReplaceFindsWhatLiesBesideItsTarget) {
    ASSERT_TRUE(QDir(reached(".")).mkdir("data"));
    put("data/game", "old");
    ASSERT_TRUE(QFile::link("data/game", reached("Game.txt")));
    put("data/game.~replacing-left", "new");

    rt::open(rt::programDirectory() + "\\Game.txt", rt::Mode::Output, 1);
    rt::print(1, {"new"});
    rt::close(1);

    EXPECT_TRUE(QFileInfo(reached("Game.txt")).isSymLink());
    QFile game(reached("data/game"));
    ASSERT_TRUE(game.open(QIODevice::ReadOnly));
    EXPECT_EQ(game.readAll(), QByteArray("new\r\n"));
    EXPECT_EQ(QDir(reached("data")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"game"});
}

}  // namespace
