#pragma once

#include <QString>

class QTranslator;

namespace rt {

// Where Qt's own catalogues are installed.
QString qtTranslationsFolder();

// Puts Qt's own texts (a text box's context menu, a scroll bar's, ...) into Russian from the
// catalogue "qtbase_ru" in `folder`: the translator, which the application owns, or nullptr when
// the catalogue is not there and those texts stay English.
QTranslator* installQtTranslations(const QString& folder);

}  // namespace rt
