#pragma once

#include <QString>
#include <QWidget>

// The record book's and the help editor's windows as one would write them with Qt widgets alone:
// the same controls, geometry and texts, the file read with QFile, no runtime and no form base.
namespace bench {

class PlainRecordBook : public QWidget {
  public:
    explicit PlainRecordBook(const QString& folder);
    [[nodiscard]] qint64 recordCount() const { return recordCount_; }

  private:
    qint64 recordCount_ = 1;
};

class PlainHelpEdit : public QWidget {
  public:
    explicit PlainHelpEdit(const QString& folder);
};

// Shows `window` and returns once it has had its first paint.
void showUntilPainted(QWidget& window);

}  // namespace bench
