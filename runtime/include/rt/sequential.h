#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <span>
#include <variant>
#include <vector>

// Sequential text: Print-style and Write-style lines out, items, lines and characters in. Text is
// Windows-1251 in the file; every line ends with CR LF.
namespace rt {

// How a statement ends: with a line end, or with a separator that leaves the line open.
enum class Ending { LineEnd, Separator };

// Print-style items: a text written as it is, a move to the next print zone (zones start every
// 14 columns: 1, 15, 29, ...), or a run of spaces. The items' constructors are implicit, here and
// in WriteItem, so that a statement lists its items as the program writes them:
// print(1, {"Зона 1", NextZone{}, "Зона 2"}).
struct NextZone {};
struct Spaces {
    int count;
};
class PrintItem {
  public:
    PrintItem(QString text) : item_(std::move(text)) {}
    PrintItem(const char* utf8) : item_(QString::fromUtf8(utf8)) {}
    PrintItem(NextZone zone) : item_(zone) {}
    PrintItem(Spaces spaces) : item_(spaces) {}
    [[nodiscard]] const std::variant<QString, NextZone, Spaces>& value() const { return item_; }

  private:
    std::variant<QString, NextZone, Spaces> item_;
};

// Write-style items: a text goes between double quotes, a number as its decimal digits.
class WriteItem {
  public:
    WriteItem(QString text) : item_(std::move(text)) {}
    WriteItem(const char* utf8) : item_(QString::fromUtf8(utf8)) {}
    WriteItem(int number) : item_(qint64{number}) {}
    WriteItem(qint64 number) : item_(number) {}
    WriteItem(double number) : item_(number) {}
    // A value of any kind: a number when it holds one, otherwise its text.
    WriteItem(const QVariant& value);
    [[nodiscard]] const std::variant<QString, qint64, double>& value() const { return item_; }

  private:
    std::variant<QString, qint64, double> item_;
};

// One Print-style statement on a file open for output or append.
void print(qint16 number, std::initializer_list<PrintItem> items, Ending ending = Ending::LineEnd);
// One Write-style statement: items separated by commas; a comma after the last one too when the
// statement ends with a separator, CR LF otherwise.
void write(qint16 number, std::initializer_list<WriteItem> items, Ending ending = Ending::LineEnd);

// Reads `count` delimited items. A quoted item is everything up to its closing quote, commas and
// spaces included; a quote closes it only where a comma, a line end or the end of the file
// follows (spaces may come between). Reading then moves past that comma or line end.
std::vector<QString> inputItems(qint16 number, int count);
// The same into `items`, one item each, reusing the texts' storage.
void inputItems(qint16 number, std::span<QString> items);
// Reads one line without its line end (CR LF or a lone LF); the last line may have none.
QString lineInput(qint16 number);
// Reads exactly `count` characters (bytes), line ends included.
QString inputChars(qint16 number, qint64 count);
// True once nothing is left to read (for records and bytes: once one was read past the end).
[[nodiscard]] bool eof(qint16 number);

}  // namespace rt
