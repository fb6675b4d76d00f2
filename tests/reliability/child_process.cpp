/*
 * Runs built programs as headless child processes, talks to them over pipes, and supplies the file
 * helpers and random delays that the tests use around them. A Child starts its program in the
 * constructor; the tests then exchange lines through standard input and output, while standard
 * error gathers in one buffer that the report search and the failure messages share. Every wait is
 * bounded, so a hung program ends in a failed result instead of a stuck test.
 */
#include "child_process.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>

#include <thread>

namespace reliability {

namespace {
constexpr int kPatienceMs = 60'000;
}  // namespace

QString builtProgram(const QString& name) {
    return QDir(QStringLiteral(FP_PROGRAMS_DIR)).filePath(name);
}

QString scriptedProgram() {
    return QStringLiteral(FP_SCRIPTED_PROGRAM);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE does not stop the test: the caller goes on with empty bytes.
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

bool stressed() {
    return qEnvironmentVariableIsSet("FP_STRESS");
}

int killCount() {
    return stressed() ? 50 : 10;
}

Child::Child(const QString& program, const QStringList& arguments, const QString& folder,
             const std::function<void()>& inChild) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(environment);
    process_.setWorkingDirectory(folder);
    // A program that outlives a killed test would wait with its window for ever.
    process_.setChildProcessModifier([inChild] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // As a desktop session starts a program, whatever this test was started under (a shell
        // that runs it in the background ignores SIGINT for it).
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
        // Runs after the signal resets above, so a caller can still choose its own handling of
        // SIGINT or SIGHUP.
        if (inChild) {
            inChild();
        }
    });
    process_.start(program, arguments);
    EXPECT_TRUE(process_.waitForStarted(kPatienceMs)) << program.toStdString();
}

Child::~Child() {
    kill();
}

// Takes exactly one line: a line that differs is used up as well, and gives false. Output already
// buffered is read even after the program has ended.
bool Child::waitForLine(const QByteArray& line) {
    while (!process_.canReadLine()) {
        if (!running() || !process_.waitForReadyRead(kPatienceMs)) {
            return false;
        }
    }
    return process_.readLine().trimmed() == line;
}

// A blank line gives the same empty result as an ended program.
QByteArray Child::nextLine() {
    while (!process_.canReadLine()) {
        if (!running() || !process_.waitForReadyRead(kPatienceMs)) {
            return {};
        }
    }
    return process_.readLine().trimmed();
}

void Child::send(const QByteArray& line) {
    process_.write(line + '\n');
    // Pushes the line into the pipe now, as no event loop need be running to do it.
    process_.waitForBytesWritten(kPatienceMs);
}

QString Child::waitForReport(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Sampled before the output is drained: a program that ends in between gets one more pass,
        // so its last words are not missed.
        bool ended = !running();
        // Takes in what the program wrote meanwhile.
        process_.waitForFinished(0);
        errors_ += process_.readAllStandardError();
        for (const QByteArray& line : errors_.split('\n')) {
            // Qt's own warnings may come first.
            if (line.contains("Ошибка ") && errors_.contains(line + '\n')) {
                return QString::fromUtf8(line);
            }
        }
        if (ended || std::chrono::steady_clock::now() >= deadline) {
            return {};
        }
        process_.waitForFinished(10);
    }
}

int Child::waitForExit() {
    if (!process_.waitForFinished(kPatienceMs) || process_.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return process_.exitCode();
}

// Returns once the process is gone, so it no longer changes its files.
void Child::kill() {
    if (running()) {
        process_.kill();
        process_.waitForFinished(kPatienceMs);
    }
}

void Child::terminate() {
    process_.terminate();
}

QString Child::errors() {
    errors_ += process_.readAllStandardError();
    return QString::fromUtf8(errors_);
}

// The generator is built from the seed, so seed_ has to stay declared before random_.
Moments::Moments()
    : seed_(qEnvironmentVariableIsSet("FP_KILL_SEED")
                ? qEnvironmentVariable("FP_KILL_SEED").toUInt()
                : std::random_device()()),
      random_(seed_) {}

void Moments::sleepUpTo(std::chrono::microseconds limit) {
    // Both ends are included: a limit of 500 draws from 0 to 500 microseconds.
    std::uniform_int_distribution<std::chrono::microseconds::rep> draw(0, limit.count());
    std::this_thread::sleep_for(std::chrono::microseconds(draw(random_)));
}

}  // namespace reliability
