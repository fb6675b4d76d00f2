/*
 * Runs event handlers with their errors caught, and lays out forms given in twips.
 */
#include "rt/form.h"

#include "rt/files.h"
#include "rt/program.h"

#include <cmath>

namespace rt {

void runHandler(const std::function<void()>& handler) {
    try {
        handler();
        // Flushing inside the try makes a failed late write end the program like an error in the
        // handler itself.
        files().flushAll();
    } catch (const RuntimeError& error) {
        fail(error);
    }
}

Form::Form(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Form1"));
}

// An inch has 1440 twips, so 1500 twips at 96 dots per inch give 100 pixels.
int Form::twipsToPixelsX(int twips) const {
    return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0));
}

int Form::twipsToPixelsY(int twips) const {
    return static_cast<int>(std::lround(twips * logicalDpiY() / 1440.0));
}

void Form::setClientSizeTwips(int width, int height) {
    resize(twipsToPixelsX(width), twipsToPixelsY(height));
}

void Form::placeTwips(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
                         twipsToPixelsY(height));
}

}  // namespace rt
