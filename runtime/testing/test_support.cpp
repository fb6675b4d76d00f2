/*
 * Helpers the tests run on: message boxes answered from a script, a chosen system operation made
 * to fail, standard error captured, the process turned into another user, and a fresh folder for
 * each test. Most of them change something the whole process shares, such as the dialogs, the
 * fault hook, descriptor 2 or the current directory, and their destructors set it back. The fault
 * hook is a single slot that is emptied rather than restored, so two FailNth objects cannot be
 * nested; `underneath` combines two behaviours instead.
 */
#include "rt/test_support.h"
#include "rt/detail/statements/file_table.h"

#include "rt/files.h"
#include "rt/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rt::testing {

ScriptedDialogs::ScriptedDialogs() {
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    setDialogs(nullptr);
}

void ScriptedDialogs::answerMessages(std::initializer_list<int> results) {
    messageAnswers_.insert(messageAnswers_.end(), results);
}

void ScriptedDialogs::answerInputs(std::initializer_list<QString> texts) {
    inputAnswers_.insert(inputAnswers_.end(), texts);
}

std::vector<QString> ScriptedDialogs::textsOf(Shown::Kind kind) const {
    std::vector<QString> texts;
    for (const Shown& box : shown_) {
        if (box.kind == kind) {
            texts.push_back(box.text);
        }
    }
    return texts;
}

int ScriptedDialogs::messageBox(const QString& text, int style) {
    // Recorded before an answer is looked for, so that a box nobody expected is in shown() too.
    shown_.push_back({Shown::Kind::Message, text, style, {}});
    if (messageAnswers_.empty()) {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return kOk;
    }
    int answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    return answer;
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& description) {
    shown_.push_back({Shown::Kind::Input, prompt, 0, description});
    if (inputAnswers_.empty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return QString();
    }
    QString answer = inputAnswers_.front();
    inputAnswers_.pop_front();
    return answer.isNull() ? QString() : answer;
}

void ScriptedDialogs::report(const QString& text) {
    shown_.push_back({Shown::Kind::Report, text, 0, {}});
}

FailNth::FailNth(sys::Op op, int k, int errnoValue, sys::FaultHook underneath)
    : seen_(std::make_shared<int>(0)) {
    // The hook holds the count itself and not `this`, so it stays valid however long the hook is
    // kept.
    std::shared_ptr<int> seen = seen_;
    sys::setFaultHook([seen, op, k, errnoValue, underneath = std::move(underneath)](
                          sys::Op happening, const QString& path) {
        // Only `op` moves the count, and it keeps counting past k: with k = 2, the first and third
        // calls go on to `underneath`, and seen() gives 3. With k = 0 nothing fails and the calls
        // are just counted.
        if (happening == op && ++*seen == k) {
            return errnoValue;
        }
        return underneath ? underneath(happening, path) : 0;
    });
}

FailNth::~FailNth() {
    sys::setFaultHook({});
}

CapturedStderr::CapturedStderr() {
    // Text buffered before the capture still belongs to the old standard error.
    std::fflush(stderr);
    if (!file_.open()) {
        ADD_FAILURE() << "cannot capture standard error";
        return;
    }
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_.handle(), STDERR_FILENO);
}

CapturedStderr::~CapturedStderr() {
    restore();
}

// Runs from text() and again from the destructor; `saved_` at -1 makes the second run do nothing,
// so the text is kept.
void CapturedStderr::restore() {
    if (saved_ < 0) {
        return;
    }
    // What is still buffered must reach the file before descriptor 2 points elsewhere.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    // The duplicated descriptor shares its offset with `file_`, so the writes have left it at the
    // end.
    file_.seek(0);
    text_ = QString::fromLocal8Bit(file_.readAll());
}

QString CapturedStderr::text() {
    restore();
    return text_;
}

std::string becomeNobody() {
    if (::geteuid() != 0) {
        return "not root: the suite's own run of this test is the unprivileged one";
    }
    // Resolved while still root, since the change of user can close /proc/self to the process.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    const gid_t groups[] = {kNogroup, kUsersGroup};
    // The user goes last: without root the process could no longer change its groups.
    if (::setgroups(std::size(groups), groups) != 0 ||
        ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
        return std::string("cannot become the user nobody: ") + std::strerror(errno);
    }
    // A process that changed its user is kept from its own /proc/self/fd, which names the files
    // that have none yet.
    ::prctl(PR_SET_DUMPABLE, 1);
    // access() judges by the real user, by now nobody, and needs every folder on the path to be
    // searchable.
    if (::access(QFile::encodeName(self).constData(), X_OK) != 0) {
        return "the user nobody may not reach " + self.toStdString() +
               ": build where others may read, to run the tests as nobody";
    }
    ::setenv("HOME", "/tmp", 1);
    ::setenv("TMPDIR", "/tmp", 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    return ::chdir("/tmp") == 0 ? std::string() : "cannot enter /tmp";
}

ProgramFolderTest::ProgramFolderTest() : previousCurrent_(QDir::currentPath()) {
    rt::testing::setProgramDirectory(folder_.path());
    QDir::setCurrent(folder_.path());
}

ProgramFolderTest::~ProgramFolderTest() {
    // The members outlive this body, so files are dropped while their folder and the scripted
    // dialogs still exist.
    files().abandonAll();
    sys::setFaultHook({});
    rt::testing::setProgramDirectory(QString());
    QDir::setCurrent(previousCurrent_);
}

QString ProgramFolderTest::pathOf(const QString& name) const {
    return folder_.filePath(name);
}

QByteArray ProgramFolderTest::bytesOf(const QString& name) const {
    QFile file(pathOf(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return {};
    }
    return file.readAll();
}

void ProgramFolderTest::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile file(pathOf(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size()) << name.toStdString();
}

bool ProgramFolderTest::exists(const QString& name) const {
    return QFile::exists(pathOf(name));
}

QStringList ProgramFolderTest::fileNames() const {
    // Hidden files are listed too, folders are not; the order by name lets a test compare with a
    // fixed list.
    return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace rt::testing
