#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <random>

// Real programs in processes of their own, and the random moments at which the tests kill them.
namespace reliability {

// A program as built, in the folder that holds all of them.
QString builtProgram(const QString& name);
// A window that a script on standard input drives in place of a person (scripted_program.cpp).
QString scriptedProgram();

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

// Whether the long runs are asked for (./dev test --stress).
bool stressed();
// How many times each kill test kills its program: a few in the normal suite, more under stress.
int killCount();

// A program started headless, killed (SIGKILL) when it goes if it is still running.
class Child {
  public:
    // `inChild` runs in the new process before the program starts (limits, signals); it may
    // only make system calls.
    Child(const QString& program, const QStringList& arguments, const QString& folder,
          const std::function<void()>& inChild = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] bool running() const { return process_.state() != QProcess::NotRunning; }
    [[nodiscard]] qint64 pid() const { return process_.processId(); }
    // Waits for a line the program prints; false if it ends or is silent for a minute.
    bool waitForLine(const QByteArray& line);
    // The next line the program prints, without its line end; empty if it ends or is silent for
    // a minute.
    QByteArray nextLine();
    // Writes one line to the program's standard input.
    void send(const QByteArray& line);
    // The runtime's report on standard error ("program: Ошибка ..."), waiting up to `limit`;
    // empty if there is none by then.
    QString waitForReport(std::chrono::milliseconds limit = std::chrono::minutes(1));
    // Waits for the program to end by itself; its exit status, or -1 when it crashed or hung.
    int waitForExit();
    void kill();
    // Sends SIGTERM, as a session ending does.
    void terminate();
    // What the program wrote to standard error, for failure messages.
    QString errors();

  private:
    QProcess process_;
    QByteArray errors_;
};

// Moments drawn at random, from the seed in FP_KILL_SEED when it is set, so that a failed run's
// moments can be drawn again.
class Moments {
  public:
    Moments();
    [[nodiscard]] unsigned seed() const { return seed_; }
    // Sleeps for a moment between none and `limit`.
    void sleepUpTo(std::chrono::microseconds limit);

  private:
    unsigned seed_;
    std::mt19937 random_;
};

}  // namespace reliability
