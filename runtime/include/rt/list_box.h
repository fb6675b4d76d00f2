#pragma once

#include <QListWidget>

namespace rt {

// A list box of a program's window. Taking the focus, it has a current item, the first where it
// had none, and a screen reader reads that item after the list itself.
class ListBox : public QListWidget {
    Q_OBJECT

  public:
    using QListWidget::QListWidget;

  protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace rt
