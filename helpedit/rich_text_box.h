#pragma once

#include <QTextEdit>

namespace helpedit {

// A rich text box used for plain text: it takes and gives back its whole text with the file's
// line ends, every character as it was.
//
// Qt lays a paragraph out whole on every change to it, and measures it whole again wherever it
// places or paints the cursor, so one paragraph of megabytes costs a second a key and keeps the
// processor busy while the cursor blinks. A long line therefore goes into the box as several
// paragraphs, and each remembers how it joins the one before it in the file: by a line end (CR LF,
// what Enter makes), by nothing, or by a lone LF.
class RichTextBox : public QTextEdit {
    Q_OBJECT

  public:
    explicit RichTextBox(QWidget* parent = nullptr);

    // Puts the whole text of a file into the box, which then counts as unchanged.
    void setFileText(const QString& text);
    [[nodiscard]] QString fileText() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace helpedit
