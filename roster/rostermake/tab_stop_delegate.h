#pragma once

#include <QStyledItemDelegate>

namespace rostermake {

// Draws an item's text with one tab stop, which a list box does not do by itself: what follows
// the first TAB starts at the stop, what precedes it is cut with an ellipsis to end before it.
// So the second column lines up however wide the first part is.
class TabStopDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    // `tabStop`: pixels from the start of the text.
    TabStopDelegate(int tabStop, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    int tabStop_;
};

}  // namespace rostermake
