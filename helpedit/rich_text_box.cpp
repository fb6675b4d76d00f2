#include "rich_text_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>
#include <vector>

namespace helpedit {

namespace {

// The box knows only paragraphs, and it would turn a lone CR or LF into one as well. So only the
// file's CR LF pairs become paragraph breaks; a lone LF goes in as a line separator (what
// Shift+Enter types) and a lone CR as its visible symbol. Neither character fits the code page,
// so nothing else the box could hold comes back as a CR or LF.
constexpr QChar kLoneLineFeed = QChar::LineSeparator;
constexpr QChar kLoneCarriageReturn = u'\u240D';

// A longer paragraph is cut into several: one of this length is laid out in well under a
// millisecond.
constexpr qsizetype kLongestParagraph = 1000;

// How a paragraph joins the one before it in the file. It is kept in the paragraph's format,
// which undo and redo restore with the paragraph; a format without it means a line end.
enum class Join { LineEnd, Nothing, LoneLineFeed };
constexpr int kJoinProperty = QTextFormat::UserProperty;

Join joinOf(const QTextBlock& block) {
    return static_cast<Join>(block.blockFormat().intProperty(kJoinProperty));
}

QTextBlockFormat formatOf(Join join) {
    QTextBlockFormat format;
    if (join != Join::LineEnd) {
        format.setProperty(kJoinProperty, static_cast<int>(join));
    }
    return format;
}

// Calls paragraph(text, join) for each paragraph that `line` (the box's text between two line
// ends) becomes. A long line is cut at the last lone LF within reach, which the cut then stands
// for, or else after the last space, where the box would break the line anyway.
template <class Paragraph>
void cutLine(QStringView line, Join first, Paragraph&& paragraph) {
    Join join = first;
    while (line.size() > kLongestParagraph) {
        QStringView reach = line.first(kLongestParagraph);
        qsizetype lineFeed = reach.lastIndexOf(kLoneLineFeed);
        if (lineFeed >= 0) {
            paragraph(line.first(lineFeed), join);
            join = Join::LoneLineFeed;
            line = line.sliced(lineFeed + 1);
            continue;
        }
        qsizetype space = reach.lastIndexOf(u' ');
        qsizetype cut = space >= 0 ? space + 1 : kLongestParagraph;
        paragraph(line.first(cut), join);
        join = Join::Nothing;
        line = line.sliced(cut);
    }
    paragraph(line, join);
}

// The file's text with its CR LF pairs as '\n' and its lone CR and LF as their stand-ins.
QString linesOf(const QString& fileText) {
    QString lines;
    lines.reserve(fileText.size());
    for (qsizetype i = 0; i < fileText.size(); ++i) {
        QChar c = fileText[i];
        if (c == u'\r' && i + 1 < fileText.size() && fileText[i + 1] == u'\n') {
            lines += u'\n';
            ++i;
        } else if (c == u'\r') {
            lines += kLoneCarriageReturn;
        } else if (c == u'\n') {
            lines += kLoneLineFeed;
        } else {
            lines += c;
        }
    }
    return lines;
}

QStringView joining(Join join) {
    switch (join) {
        case Join::Nothing:
            return {};
        case Join::LoneLineFeed:
            return u"\n";
        case Join::LineEnd:
            break;
    }
    return u"\r\n";
}

}  // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    // Lines wrap between words only: breaking a long run without spaces anywhere makes the box
    // lay a large text out for minutes.
    setWordWrapMode(QTextOption::WordWrap);
    // The code page has no right-to-left letters. Left to find out by itself, the box reads
    // every paragraph after an edited one for its direction, on every key.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(option);
}

void RichTextBox::setFileText(const QString& text) {
    QString paragraphs;
    std::vector<std::pair<int, Join>> joins;
    const QString lines = linesOf(text);
    if (std::ranges::all_of(QStringView(lines).tokenize(u'\n'),
                            [](QStringView line) { return line.size() <= kLongestParagraph; })) {
        paragraphs = lines;
    } else {
        paragraphs.reserve(lines.size());
        int count = 0;
        for (QStringView line : QStringView(lines).tokenize(u'\n')) {
            cutLine(line, Join::LineEnd, [&](QStringView paragraph, Join join) {
                if (count > 0) {
                    paragraphs += u'\n';
                }
                if (join != Join::LineEnd) {
                    joins.emplace_back(count, join);
                }
                paragraphs += paragraph;
                ++count;
            });
        }
    }
    setPlainText(paragraphs);
    // Marked in one edit, so that the box lays the text out once, and with nothing to undo.
    QTextDocument* box = document();
    box->setUndoRedoEnabled(false);
    QTextCursor cursor(box);
    cursor.beginEditBlock();
    for (auto [number, join] : joins) {
        cursor.setPosition(box->findBlockByNumber(number).position());
        cursor.setBlockFormat(formatOf(join));
    }
    cursor.endEditBlock();
    box->setUndoRedoEnabled(true);
    // The box holds what the file holds.
    box->setModified(false);
}

// The paragraphs with their joins. Read block by block: toPlainText() would also turn no-break
// spaces into spaces.
QString RichTextBox::fileText() const {
    QString text;
    const QTextDocument& paragraphs = *document();
    for (QTextBlock block = paragraphs.begin(); block.isValid(); block = block.next()) {
        if (block != paragraphs.begin()) {
            text += joining(joinOf(block));
        }
        text += block.text();
    }
    text.replace(kLoneLineFeed, u'\n');
    text.replace(kLoneCarriageReturn, u'\r');
    return text;
}

void RichTextBox::keyPressEvent(QKeyEvent* event) {
    QTextEdit::keyPressEvent(event);
    // The paragraph that Enter makes takes the format of the one it was cut from; in the file it
    // follows a line end. One undo takes back both.
    if (event->matches(QKeySequence::InsertParagraphSeparator) && !isReadOnly()) {
        QTextCursor cursor = textCursor();
        if (joinOf(cursor.block()) != Join::LineEnd) {
            QTextBlockFormat format = cursor.blockFormat();
            format.clearProperty(kJoinProperty);
            cursor.joinPreviousEditBlock();
            cursor.setBlockFormat(format);
            cursor.endEditBlock();
        }
    }
}

// Plain text only, with a line end only where the file has one.
QMimeData* RichTextBox::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QString text;
    for (QTextBlock block = document()->findBlock(start);
         block.isValid() && block.position() <= end; block = block.next()) {
        if (block.position() > start && joinOf(block) != Join::Nothing) {
            text += u'\n';
        }
        const int from = std::max(start, block.position()) - block.position();
        const int to = std::min(end, block.position() + block.length() - 1) - block.position();
        text += QStringView(block.text()).sliced(from, to - from);
    }
    text.replace(kLoneLineFeed, u'\n');
    auto* selection = new QMimeData;
    selection->setText(text);
    return selection;
}

// Pasted or dropped text: each of its line ends makes a paragraph that follows a line end, and a
// long line is cut as a loaded one is.
void RichTextBox::insertFromMimeData(const QMimeData* source) {
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    bool first = true;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        cutLine(line, Join::LineEnd, [&](QStringView paragraph, Join join) {
            if (!first) {
                cursor.insertBlock(formatOf(join));
            }
            first = false;
            cursor.insertText(paragraph.toString());
        });
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

}  // namespace helpedit
