// The real programs killed (SIGKILL) at random moments of their file work: after every kill the
// data file holds its old content or the whole new one, and the next run puts everything right.
// Every other kill falls at a random moment; the rest fall just after the temporary copy is
// complete, in the short span where the copy takes the data file's place.
#include "child_process.h"
#include "shared_folder.h"

#include "rt/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <thread>
#include <tuple>

namespace reliability {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// The moments of interest are the same in a smaller file, so the normal suite kills on one an
// eighth the size of the stress run's. The sanitizers slow the byte loop tenfold, so they get an
// eighth again.
qsizetype gameSize() {
    qsizetype size = qsizetype{stressed() ? 64 : 8} << 20;
#if defined(__SANITIZE_ADDRESS__)
    size /= 8;
#endif
    return size;
}
int recordCount() {
    return stressed() ? 100'000 : 12'500;
}
constexpr qsizetype kRecordLength = 23;

// Words, line ends and runs of up to 300 spaces, so that runs straddle every buffer edge.
QByteArray gameText(qsizetype size) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> word(0, 99'999);
    const int runs[] = {0, 1, 1, 1, 2, 3, 8, 40, 300};
    std::uniform_int_distribution<size_t> run(0, std::size(runs) - 1);
    QByteArray text;
    text.reserve(size + 400);
    while (text.size() < size) {
        text += "слово" + QByteArray::number(word(random));
        text += word(random) % 10 == 0 ? "\r\n" : "";
        text += QByteArray(runs[run(random)], ' ');
    }
    text.resize(size);
    return text;
}

QByteArray squeezed(const QByteArray& text) {
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != ' ' || i == 0 || text[i - 1] != ' ') {
            result += text[i];
        }
    }
    return result;
}

// Which file a name stands for, and when it last changed: a replaced or rewritten file differs.
std::tuple<ino_t, time_t, long> versionOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return {info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

qint64 sizeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_size : -1;
}

// Watches the files until `done` holds; false when the program ended first, reported, or took a
// minute (a squeeze of these files takes a second; a wrong result is never waited out for long).
bool waitUntil(Child& child, const std::function<bool()>& done) {
    Clock::time_point start = Clock::now();
    while (!done()) {
        if (!child.running() || Clock::now() - start > 60s) {
            ADD_FAILURE() << "the program did not get there: " << child.errors().toStdString();
            return false;
        }
        // A report waits in its box for a click that never comes: no use waiting for the files.
        if (QString report = child.waitForReport(0ms); !report.isEmpty()) {
            ADD_FAILURE() << "the program reported " << report.toStdString();
            return false;
        }
        std::this_thread::sleep_for(100us);
    }
    return true;
}

microseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<microseconds>(Clock::now() - start);
}

// Whether a kill fell anywhere, or just after the copy was complete.
bool atReplacement(int kill) {
    return kill % 2 == 0;
}

class KillTest : public ::testing::Test {
  protected:
    KillTest()
        : seed_(__FILE__, __LINE__,
                "kill moments from FP_KILL_SEED=" + std::to_string(moments_.seed())) {}

    [[nodiscard]] QString pathOf(const QString& name) const { return folder_.filePath(name); }
    [[nodiscard]] qsizetype filesLeft() const {
        return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size();
    }

    QTemporaryDir folder_;
    Moments moments_;

  private:
    // Every failure says which seed replays its moments.
    ::testing::ScopedTrace seed_;
};

class SpaceSqueezeKill : public KillTest {
  protected:
    void SetUp() override {
        program_ = pathOf("spacesqueeze");
        ASSERT_TRUE(QFile::copy(builtProgram("spacesqueeze"), program_));
        old_ = gameText(gameSize());
        squeezed_ = squeezed(old_);
    }

    // "Game.txt" changed since `before` and holds as many bytes as the squeezed text, and neither
    // the temporary file nor a copy of the old text of a rewrite in place is left.
    [[nodiscard]] bool finished(const std::tuple<ino_t, time_t, long>& before) const {
        return versionOf(pathOf("Game.txt")) != before &&
               sizeOf(pathOf("Game.txt")) == squeezed_.size() &&
               !QFile::exists(pathOf("gametemp.txt")) &&
               QDir(folder_.path()).entryList({"Game.txt.~old-*"}, QDir::Files).isEmpty();
    }
    // The squeezed text is whole in the temporary file, or the run is past that already: a small
    // file may stand whole for less time than one look at it takes.
    [[nodiscard]] bool copyComplete(const std::tuple<ino_t, time_t, long>& before) const {
        return sizeOf(pathOf("gametemp.txt")) == squeezed_.size() || finished(before);
    }

    // Runs the program until it has finished; the program then waits with its empty window, so
    // it is killed.
    void fullRun() {
        auto before = versionOf(pathOf("Game.txt"));
        Child child(program_, {}, folder_.path(), inChild_);
        waitUntil(child, [&] { return finished(before); });
    }

    // Kills the squeeze again and again; after each kill "Game.txt" holds its old text or the
    // whole squeezed one, or, rewritten in place, is cut short beside a copy of its old text,
    // which the next run puts back before it squeezes.
    void killRepeatedly();

    QString program_;
    // What the program's process does first (to run as another user).
    std::function<void()> inChild_;
    QByteArray old_;
    QByteArray squeezed_;
};

void SpaceSqueezeKill::killRepeatedly() {
    writeAll(pathOf("Game.txt"), old_);
    auto before = versionOf(pathOf("Game.txt"));
    Clock::time_point start = Clock::now();
    microseconds runTime;
    microseconds replaceTime;
    {
        Child child(program_, {}, folder_.path(), inChild_);
        ASSERT_TRUE(waitUntil(child, [&] { return copyComplete(before); }));
        microseconds copied = since(start);
        ASSERT_TRUE(waitUntil(child, [&] { return finished(before); }));
        runTime = since(start);
        replaceTime = runTime - copied;
    }
    ASSERT_EQ(readAll(pathOf("Game.txt")), squeezed_);

    int keptOld = 0;
    int squeezedWhole = 0;
    int cutShort = 0;
    int lost = 0;
    for (int kill = 1; kill <= killCount(); ++kill) {
        SCOPED_TRACE(kill);
        writeAll(pathOf("Game.txt"), old_);
        auto written = versionOf(pathOf("Game.txt"));
        {
            Child child(program_, {}, folder_.path(), inChild_);
            if (atReplacement(kill)) {
                ASSERT_TRUE(waitUntil(child, [&] { return copyComplete(written); }));
                moments_.sleepUpTo(replaceTime * 6 / 5);
            } else {
                moments_.sleepUpTo(runTime * 6 / 5);
            }
            ASSERT_TRUE(child.running()) << child.errors().toStdString();
        }
        QByteArray left = readAll(pathOf("Game.txt"));
        if (left == old_) {
            ++keptOld;
        } else if (left == squeezed_) {
            ++squeezedWhole;
        } else if (readAll(pathOf("Game.txt.~old-" + QString::number(std::get<ino_t>(versionOf(
                                                         pathOf("Game.txt")))))) == old_) {
            ++cutShort;
        } else {
            ++lost;
            ADD_FAILURE() << "Game.txt holds " << left.size() << " bytes, neither the old "
                          << old_.size() << " nor the squeezed " << squeezed_.size();
        }
        fullRun();
        EXPECT_TRUE(readAll(pathOf("Game.txt")) == squeezed_);
        EXPECT_FALSE(QFile::exists(pathOf("gametemp.txt")));
    }
    std::cout << "spacesqueeze on " << (gameSize() >> 20) << " MiB: " << killCount() << " kills, "
              << lost << " lost (" << keptOld << " left the old text, " << squeezedWhole
              << " the squeezed one, " << cutShort << " a rewrite cut short beside the old; "
              << filesLeft() - 2 << " unfinished copies of it left beside it)" << std::endl;
    EXPECT_EQ(lost, 0);
    // A copy killed before it took Game.txt's place had no name to leave behind.
    EXPECT_EQ(filesLeft(), 2);
}

TEST_F(SpaceSqueezeKill, GameFileHoldsItsOldOrItsWholeSqueezedText) {
    killRepeatedly();
}

// Another user's "Game.txt", which the squeezer may write but cannot give back to its owner with
// a new file, in a folder both may write: it is rewritten in place.
TEST_F(SpaceSqueezeKill, AnotherUsersGameFileRewrittenInPlace) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to run the squeeze as another user than the file's owner";
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder_.path()).constData(), 0777), 0);
    writeAll(pathOf("Game.txt"), {});
    const QByteArray game = QFile::encodeName(pathOf("Game.txt"));
    ASSERT_EQ(::chown(game.constData(), kUserA.uid, kUserA.gid), 0);
    ASSERT_EQ(::chmod(game.constData(), 0666), 0);
    inChild_ = becoming(kUserB);
    killRepeatedly();
    struct stat info {};
    ASSERT_EQ(::stat(game.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, kUserA.uid);
}

// Record n of the test's file: distinct, so that any record out of place shows.
QByteArray recordOf(int n) {
    QString surname = QStringLiteral("Студент %1").arg(n).leftJustified(20);
    QString grade = QString::number(n % 5 + 1).leftJustified(3);
    return rt::cp1251::encode(surname + grade);
}

class RecordBookKill : public KillTest {
  protected:
    // Starts the record book deleting, as record 1 is on show: each deletion takes the first
    // record off the file.
    std::unique_ptr<Child> startDeleting(int deletions) {
        auto child = std::make_unique<Child>(
            QStringLiteral(FP_RECORDBOOK_DELETER),
            QStringList{folder_.path(), QString::number(deletions)}, folder_.path());
        EXPECT_TRUE(child->waitForLine("deleting")) << child->errors().toStdString();
        return child;
    }

    [[nodiscard]] QString recordFile() const { return pathOf("ГруппаМенежмент"); }
    // The first deletion's copy holds every record but one, or that deletion is done already: a
    // small file's copy may stand whole for less time than one look at it takes.
    [[nodiscard]] bool copyComplete(const QByteArray& records) const {
        return sizeOf(pathOf("ГруппаМенежмент.tmp")) == records.size() - kRecordLength ||
               sizeOf(recordFile()) < records.size();
    }
};

TEST_F(RecordBookKill, RecordFileHoldsAllTheOldRecordsOrAllTheNewOnes) {
    QByteArray current;
    current.reserve(recordCount() * kRecordLength);
    for (int n = 1; n <= recordCount(); ++n) {
        current += recordOf(n);
    }
    writeAll(recordFile(), current);

    microseconds deletionTime;
    microseconds replaceTime;
    {
        auto child = startDeleting(1);
        Clock::time_point start = Clock::now();
        ASSERT_TRUE(waitUntil(*child, [&] { return copyComplete(current); }));
        microseconds copied = since(start);
        ASSERT_EQ(child->waitForExit(), 0) << child->errors().toStdString();
        deletionTime = since(start);
        replaceTime = deletionTime - copied;
    }
    current = current.mid(kRecordLength);
    ASSERT_EQ(readAll(recordFile()), current);

    int noneDone = 0;
    int someDone = 0;
    int lost = 0;
    for (int kill = 1; kill <= killCount(); ++kill) {
        SCOPED_TRACE(kill);
        {
            auto child = startDeleting(recordCount());
            if (atReplacement(kill)) {
                ASSERT_TRUE(waitUntil(*child, [&] { return copyComplete(current); }));
                moments_.sleepUpTo(replaceTime * 6 / 5);
            } else {
                moments_.sleepUpTo(3 * deletionTime);
            }
            ASSERT_TRUE(child->running()) << child->errors().toStdString();
        }
        QByteArray left = readAll(recordFile());
        qsizetype deleted = (current.size() - left.size()) / kRecordLength;
        if (left.size() % kRecordLength != 0 || deleted < 0 ||
            left != current.mid(deleted * kRecordLength)) {
            ++lost;
            ADD_FAILURE() << "the record file holds " << left.size()
                          << " bytes, not whole records of the file before";
            break;
        }
        ++(deleted == 0 ? noneDone : someDone);
        current = left;

        auto child = startDeleting(1);
        EXPECT_EQ(child->waitForExit(), 0) << child->errors().toStdString();
        current = current.mid(kRecordLength);
        EXPECT_TRUE(readAll(recordFile()) == current);
        EXPECT_EQ(filesLeft(), 1);
    }
    std::cout << "recordbook deleting from " << recordCount() << " records: " << killCount()
              << " kills, " << lost << " lost (" << noneDone << " before a deletion was done, "
              << someDone << " after one or more)" << std::endl;
    EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace reliability
