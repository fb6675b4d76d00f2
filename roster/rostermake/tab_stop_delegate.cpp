/*
 * Paints list items of the form "surname TAB grade" in two columns and keeps cut surnames
 * readable. Painting, the size hint and the tooltips split the text with the same helper, and
 * painting and tooltips take the room for the first part from beforeWidth(), so an item gets a
 * tooltip just when its surname is drawn with an ellipsis.
 */
#include "tab_stop_delegate.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>

namespace rostermake {

namespace {

struct Columns {
    QString before;
    QString after;
};

// The text around its first TAB; the first part without the padding that fills its field, which
// would only push an ellipsis away from the letters.
Columns columnsOf(const QString& text) {
    // "Ли" padded to 20 characters, a TAB and "4  " give "Ли" and "4  ": only the first part loses
    // its padding. Without a TAB the whole text is the first part and the second is empty.
    qsizetype tab = text.indexOf(u'\t');
    QString before = tab < 0 ? text : text.first(tab);
    qsizetype end = before.size();
    while (end > 0 && before[end - 1] == u' ') {
        --end;
    }
    return {before.first(end), tab < 0 ? QString() : text.sliced(tab + 1)};
}

QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

int textMargin(const QStyleOptionViewItem& option) {
    // Qt's common style insets item text by the same amount, the focus frame margin plus one
    // pixel.
    return styleOf(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

QPalette::ColorGroup colorGroupOf(const QStyleOptionViewItem& option) {
    if (!option.state.testFlag(QStyle::State_Enabled)) {
        return QPalette::Disabled;
    }
    return option.state.testFlag(QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

}  // namespace

TabStopDelegate::TabStopDelegate(int tabStop, QObject* parent)
    : QStyledItemDelegate(parent), tabStop_(tabStop) {}

// The first part ends a space before the stop.
int TabStopDelegate::beforeWidth(const QFontMetrics& metrics) const {
    // Never negative, even when the stop is narrower than a space.
    return std::max(tabStop_ - metrics.horizontalAdvance(u' '), 0);
}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const Columns columns = columnsOf(item.text);
    // The style draws the background, the selection and the focus frame; the text is drawn here.
    item.text.clear();
    QStyle* style = styleOf(item);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    // The items carry no icon or check box: the text has the whole row.
    const int margin = textMargin(item);
    const QRect text = item.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetrics& metrics = item.fontMetrics;
    const QRect before(text.left(), text.top(), beforeWidth(metrics), text.height());
    // A row narrower than the stop leaves no width here, not a negative one.
    const QRect after(text.left() + tabStop_, text.top(), std::max(text.width() - tabStop_, 0),
                      text.height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

    // The painter is shared with the other rows, so the font and pen set here must not outlast
    // this one.
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(
        colorGroupOf(item),
        item.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(before, flags,
                      metrics.elidedText(columns.before, Qt::ElideRight, before.width()));
    painter->drawText(after, flags, columns.after);
    painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const Columns columns = columnsOf(item.text);
    // The first part is left out because it is cut to fit before the stop; counting a long surname
    // would make the list scroll sideways for nothing.
    const int width =
        2 * textMargin(item) + tabStop_ + item.fontMetrics.horizontalAdvance(columns.after);
    return {width, QStyledItemDelegate::sizeHint(option, index).height()};
}

void TabStopDelegate::describeCutItems(QListWidget* list) const {
    // The list is the connection's context, so the connection ends with it. The lambda also uses
    // this delegate, which therefore has to live as long as the list; making it the list's child
    // ensures that.
    connect(list->model(), &QAbstractItemModel::rowsInserted, list,
            [this, list](const QModelIndex&, int first, int last) {
                const QFontMetrics metrics = list->fontMetrics();
                for (int row = first; row <= last; ++row) {
                    QListWidgetItem* item = list->item(row);
                    const Columns columns = columnsOf(item->text());
                    if (metrics.horizontalAdvance(columns.before) <= beforeWidth(metrics)) {
                        continue;
                    }
                    // Trimming drops the grade's padding: "Римский-Корсаков" and "5  " become
                    // "Римский-Корсаков 5".
                    const QString whole = (columns.before + u' ' + columns.after).trimmed();
                    item->setToolTip(whole);
                    item->setData(Qt::AccessibleDescriptionRole, whole);
                }
            });
}

}  // namespace rostermake
