#pragma once

#include "window_layouts.h"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// What the window tests check in a window that shows, each against the window's layout: a
// success, or a failure that names every control found wrong.
namespace window_tests {

// The client area and every control where their twips put them at the DPI the test expects
// (FP_EXPECTED_DPI, 96 unless set), and no other control.
::testing::AssertionResult liesWhereItsTwipsPutIt(QWidget& window, const Layout& layout);

// Every label, text box and button shows its caption, and the text fits inside it.
::testing::AssertionResult showsItsTextsAndEachFits(QWidget& window, const Layout& layout);

// No button caption marks a letter as its accelerator.
::testing::AssertionResult hasNoAccelerators(QWidget& window, const Layout& layout);

// Tab, starting from the focus on show, visits the controls in their order and comes round.
::testing::AssertionResult tabVisitsTheControlsInOrder(QWidget& window, const Layout& layout);

// A control's name as the layout gives it: a button of a control array by the array's name and
// its index.
QString nameOf(const QWidget* control);
// The window's control of that name, or null.
QWidget* controlNamed(QWidget& window, const QString& name);

}  // namespace window_tests
