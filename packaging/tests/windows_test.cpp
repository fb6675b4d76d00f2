// Every program's window as a user first sees it, at 96 DPI and, when FP_EXPECTED_DPI says so,
// at 192 DPI: the controls where their twips put them, every text inside its control, every
// control in reach of the keyboard.
#include "packaging/windows/program_windows.h"

#include "rt/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <map>
#include <optional>

namespace desktop {
void PrintTo(const ProgramWindow& program, std::ostream* out) {
    *out << program.name.toStdString();
}
}  // namespace desktop

namespace {

struct Place {
    int left, top, width, height;
};

struct Layout {
    int width, height;
    std::map<QString, Place> controls;
    std::vector<QString> tabOrder;
};

const std::map<QString, Layout>& layouts() {
    static const Layout kEmpty{4680, 3195, {}, {}};
    static const std::map<QString, Layout> kLayouts{
        {"recordbook",
         {4290,
          2010,
          {{"Label1", {0, 0, 1215, 375}},
           {"Text1", {1440, 0, 1335, 495}},
           {"Label2", {0, 480, 1215, 375}},
           {"Text2", {1440, 480, 1335, 495}},
           {"Command1(0)", {0, 1080, 1335, 375}},
           {"Command1(1)", {1320, 1080, 1335, 375}},
           {"Command1(2)", {2640, 1080, 1335, 375}},
           {"Command1(3)", {0, 1440, 1335, 375}},
           {"Command1(4)", {1320, 1440, 1335, 375}},
           {"Command1(5)", {2640, 1440, 1335, 375}}},
          {"Command1(0)", "Command1(1)", "Command1(2)", "Command1(3)", "Text1", "Text2",
           "Command1(4)", "Command1(5)"}}},
        {"rostermake", {4680, 3195, {{"List1", {480, 600, 2175, 1035}}}, {"List1"}}},
        {"rosterview", {4680, 3195, {{"List1", {720, 720, 2655, 1425}}}, {"List1"}}},
        {"rosteradd", kEmpty},
        {"helpedit",
         {4680,
          3195,
          {{"RichTextBox1", {120, 120, 2295, 2775}}, {"Command1", {2640, 120, 1815, 495}}},
          {"RichTextBox1", "Command1"}}},
        {"spacesqueeze", kEmpty},
        {"printdemo", kEmpty},
        {"writedemo", kEmpty},
    };
    return kLayouts;
}

// A control by its name; a button of a control array by the array's name and its index.
QString nameOf(const QWidget* control) {
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (control->objectName().isEmpty() && button != nullptr && button->group() != nullptr) {
        return QStringLiteral("%1(%2)")
            .arg(button->group()->objectName())
            .arg(button->group()->id(const_cast<QAbstractButton*>(button)));
    }
    return control->objectName();
}

QString textOf(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    return QString();
}

// Where a control draws its text, as its style lays it out.
std::optional<QRect> textRoom(QWidget* control) {
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->autoDefault()) {
            option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->contentsRect();
    }
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        return box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    }
    return std::nullopt;
}

double expectedDpi() {
    const QByteArray dpi = qgetenv("FP_EXPECTED_DPI");
    return dpi.isEmpty() ? 96.0 : dpi.toDouble();
}

class WindowTest : public rt::testing::ProgramFolderTest,
                   public ::testing::WithParamInterface<desktop::ProgramWindow> {
  protected:
    WindowTest() : home_(qgetenv("HOME")), desktopFont_(QApplication::font()) {
        // printdemo writes into the home folder.
        qputenv("HOME", folder_.path().toLocal8Bit());
        // A desktop that prefers a large font: the windows keep their own.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        for (const auto& [name, bytes] : GetParam().files) {
            writeFile(name, bytes);
        }
        for (const QString& answer : GetParam().answers) {
            dialogs_.answerInputs({answer});
        }
        window_ = GetParam().create();
        window_->show();
        layout_ = &layouts().at(GetParam().name);
    }
    ~WindowTest() override {
        window_.reset();
        QApplication::setFont(desktopFont_);
        qputenv("HOME", home_);
    }

    [[nodiscard]] QList<QWidget*> controls() const {
        return window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }

    std::unique_ptr<rt::Form> window_;
    const Layout* layout_ = nullptr;

  private:
    QByteArray home_;
    QFont desktopFont_;
};

TEST_P(WindowTest, ControlsLieWhereTheirTwipsPutThem) {
    EXPECT_TRUE(dialogs_.reports().empty());
    const double ratio = window_->devicePixelRatioF();
    const double pixelsPerTwip = expectedDpi() / 1440.0;
    auto devicePixels = [&](const Place& p) {
        return QRect(qRound(p.left * pixelsPerTwip), qRound(p.top * pixelsPerTwip),
                     qRound(p.width * pixelsPerTwip), qRound(p.height * pixelsPerTwip));
    };
    const QSize client = devicePixels({0, 0, layout_->width, layout_->height}).size();
    EXPECT_EQ(window_->size() * ratio, client);
    EXPECT_EQ(window_->grab().size(), client);

    std::map<QString, QRect> placed;
    for (QWidget* control : controls()) {
        const QRectF geometry = control->geometry();
        placed[nameOf(control)] =
            QRectF(geometry.topLeft() * ratio, geometry.size() * ratio).toRect();
    }
    std::map<QString, QRect> expected;
    for (const auto& [name, place] : layout_->controls) {
        expected[name] = devicePixels(place);
    }
    EXPECT_EQ(placed, expected);
}

TEST_P(WindowTest, EveryTextFitsItsControl) {
    for (QWidget* control : controls()) {
        const std::optional<QRect> room = textRoom(control);
        if (!room) {
            continue;
        }
        const QFontMetrics metrics = control->fontMetrics();
        const QRect needed =
            metrics.boundingRect(*room, Qt::AlignCenter | Qt::TextShowMnemonic, textOf(control));
        SCOPED_TRACE(nameOf(control).toStdString() + " \"" + textOf(control).toStdString() + "\"");
        EXPECT_LE(needed.width(), room->width());
        EXPECT_LE(std::max(needed.height(), metrics.height()), room->height());
    }
}

TEST_P(WindowTest, TabVisitsTheControlsInTheirOrder) {
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    std::vector<QString> visited;
    QWidget* focus = QApplication::focusWidget();
    for (size_t step = 0; focus != nullptr && step < layout_->tabOrder.size(); ++step) {
        visited.push_back(nameOf(focus));
        // A text box that takes Tab as a character lets Ctrl+Tab move on.
        auto* text = qobject_cast<QTextEdit*>(focus);
        const bool takesTab = text != nullptr && !text->tabChangesFocus();
        QTest::keyClick(focus, Qt::Key_Tab, takesTab ? Qt::ControlModifier : Qt::NoModifier);
        focus = QApplication::focusWidget();
    }
    EXPECT_EQ(visited, layout_->tabOrder);
    if (!layout_->tabOrder.empty()) {
        EXPECT_EQ(nameOf(focus), layout_->tabOrder.front()) << "Tab goes round";
    }
}

TEST_P(WindowTest, ButtonCaptionsHaveNoAccelerators) {
    for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(button->text().contains(u'&')) << button->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowTest, ::testing::ValuesIn(desktop::programWindows()),
                         [](const ::testing::TestParamInfo<desktop::ProgramWindow>& program) {
                             return program.param.name.toStdString();
                         });

}  // namespace
