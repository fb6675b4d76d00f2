// Renders every program's window as it stands once its start-up is done, with a plain title bar,
// into OUTDIR/NAME.png. Each program runs in a scratch program folder of its own, with the files
// and the answers of program_windows.cpp.
#include "packaging/windows/program_windows.h"

#include "rt/detail/statements/file_table.h"
#include "rt/dialogs.h"
#include "rt/error.h"
#include "rt/files.h"
#include "rt/paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Answers each input box from a list, and any message box with OK.
class AnsweringDialogs final : public rt::Dialogs {
  public:
    // Used up from the front; once the list is empty, an input box gets an empty string.
    QStringList answers;

    int messageBox(const QString&, int) override { return rt::kOk; }
    QString inputBox(const QString&, const QString&) override {
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    void report(const QString& text) override {
        // Standard output is kept for the paths of the finished pictures.
        std::fprintf(stderr, "screenshots: %s\n", text.toLocal8Bit().constData());
    }
};

// Draws the frame by hand round a grab of the window's contents. A 300 by 200 window gives a
// picture of 302 by 225 logical pixels, or 604 by 450 device pixels at a ratio of 2.
QImage framed(QWidget& window) {
    const QPixmap client = window.grab();
    const qreal ratio = client.devicePixelRatio();
    const QSize size = client.deviceIndependentSize().toSize();
    constexpr int kBorder = 1;
    constexpr int kTitleHeight = 24;
    QImage picture(
        QSize(size.width() + 2 * kBorder, size.height() + kTitleHeight + kBorder) * ratio,
        QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is made, so that the drawing below is in logical pixels at any ratio.
    picture.setDevicePixelRatio(ratio);
    // This grey stays visible only as the one-pixel border: the title covers rows 1 to 23 and the
    // contents start at row 24.
    picture.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&picture);
    const QRect title(kBorder, kBorder, size.width(), kTitleHeight - kBorder);
    painter.fillRect(title, QColor(0xe6, 0xe6, 0xe6));
    QFont font = window.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.drawText(title.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     window.windowTitle());
    painter.drawPixmap(kBorder, kTitleHeight, client);
    return picture;
}

bool putFiles(const QString& folder, const desktop::ProgramWindow& program) {
    for (const auto& [name, bytes] : program.files) {
        QFile file(QDir(folder).filePath(name));
        // An empty entry counts as a failure, as does a short write. The file closes at the end of
        // each round, before the program starts.
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) ||
            file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "screenshots: cannot prepare %s for %s\n",
                         name.toLocal8Bit().constData(), program.name.toLocal8Bit().constData());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTDIR\n");
        return 2;
    }
    // printdemo writes into the home folder: a scratch one.
    QTemporaryDir home;
    ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt picks its platform while this is constructed, so the environment is set first. A platform
    // the caller chose is kept, but HOME is replaced.
    QApplication application(argc, argv);
    // Made absolute now, because the loop changes the current folder and a relative OUTDIR would
    // then lead into a scratch one.
    const QString outFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(outFolder);

    AnsweringDialogs dialogs;
    rt::testing::setDialogs(&dialogs);
    for (const desktop::ProgramWindow& program : desktop::programWindows()) {
        QTemporaryDir folder;
        if (!putFiles(folder.path(), program)) {
            return 1;
        }
        rt::testing::setProgramDirectory(folder.path());
        QDir::setCurrent(folder.path());
        // Replaces the whole list, so answers one program left unused do not pass to the next.
        dialogs.answers = program.answers;
        try {
            std::unique_ptr<rt::Form> window = program.create();
            const QFontInfo face(window->font());
            // QFontInfo tells the font really in use, where the window's QFont tells only the one
            // asked for; a substitute would change the look of every picture.
            if (face.family() != QStringLiteral("DejaVu Sans")) {
                std::fprintf(stderr,
                             "screenshots: the windows' font is %s, not DejaVu Sans "
                             "(apt-get install fonts-dejavu-core)\n",
                             face.family().toLocal8Bit().constData());
                return 1;
            }
            window->show();
            // Lets the events that showing the window has queued run before the grab.
            QApplication::processEvents();
            const QString path = outFolder + QLatin1Char('/') + program.name + ".png";
            // The file name's ending selects the PNG format.
            if (!framed(*window).save(path)) {
                std::fprintf(stderr, "screenshots: cannot write %s\n",
                             path.toLocal8Bit().constData());
                return 1;
            }
            std::printf("%s\n", path.toLocal8Bit().constData());
        } catch (const rt::RuntimeError& error) {
            // The first failure ends the run; pictures already written stay in OUTDIR.
            dialogs.report(program.name + ": " + error.message());
            return 1;
        }
        // By now the window is destroyed, as it belongs to the try block, while the scratch folder
        // still exists.
        rt::files().abandonAll();
        // The scratch folder is deleted as this round ends, so the process steps out of it first.
        QDir::setCurrent(home.path());
    }
    return 0;
}
