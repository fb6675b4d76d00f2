#pragma once

#include <QStyledItemDelegate>

class QListWidget;

namespace rostermake {

// Draws an item's text with one tab stop, which a list box does not do by itself: what follows
// the first TAB starts at the stop, what precedes it is cut with an ellipsis to end before it.
// So the second column lines up however wide the first part is. A cut item can still be read
// whole: in its tooltip and in its accessible description.
class TabStopDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    // `tabStop`: pixels from the start of the text.
    TabStopDelegate(int tabStop, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

    // From now on, each item added to `list` that this delegate cuts gets its whole text, the
    // first part without its padding and the rest, as tooltip and accessible description.
    void describeCutItems(QListWidget* list) const;

  private:
    [[nodiscard]] int beforeWidth(const QFontMetrics& metrics) const;

    int tabStop_;
};

}  // namespace rostermake
