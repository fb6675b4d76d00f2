// Qt's own texts, such as a text box's context menu, in Russian from Qt's catalogue, and in English
// where it is missing.
#include "rt/detail/window/translations.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTranslator>

#include "rt/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList entriesOf(QMenu& menu) {
    QStringList entries;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            // Without its accelerator mark and its shortcut.
            entries << action->text().remove(u'&').section(u'\t', 0, 0);
        }
    }
    return entries;
}

// Box can be any widget type with a default constructor and createStandardContextMenu. The caller
// owns the menu that function returns, and being declared after the box, it is destroyed first.
template <class Box>
QStringList contextMenuOf() {
    Box box;
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    return entriesOf(*menu);
}

TEST(QtTranslations, TextBoxMenusAreRussianWithTheCatalogue) {
    if (!QFile::exists(rt::qtTranslationsFolder() + "/qtbase_ru.qm")) {
        GTEST_SKIP() << "Qt's Russian catalogue is not installed (qt6-translations-l10n)";
    }
    // Held until the test ends: a QTranslator leaves the application when destroyed, so the
    // Russian texts do not reach the test that expects English.
    const std::unique_ptr<QTranslator> translator(
        rt::installQtTranslations(rt::qtTranslationsFolder()));
    ASSERT_NE(translator, nullptr);
    const QStringList russian{"Отменить действие", "Повторить действие", "Вырезать",
                              "Копировать",        "Вставить",           "Удалить",
                              "Выделить всё"};
    EXPECT_EQ(contextMenuOf<QLineEdit>(), russian);
    EXPECT_EQ(contextMenuOf<QTextEdit>(), russian);
}

TEST(QtTranslations, WithoutTheCatalogueTheTextsStayEnglish) {
    QTemporaryDir empty;
    // A folder without the catalogue gives null and installs nothing, so Qt's built-in English
    // texts remain.
    EXPECT_EQ(rt::installQtTranslations(empty.path()), nullptr);
    EXPECT_EQ(contextMenuOf<QLineEdit>(),
              QStringList({"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"}));
}

}  // namespace
