#pragma once

#include "rt/form.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The eight programs' windows as the pictures and the window tests open them, each with the
// files and answers that make it show what a user sees.
namespace desktop {

struct ProgramWindow {
    QString name;
    // Put into its program folder before the window is created.
    std::vector<std::pair<QString, QByteArray>> files;
    // The answers to its input boxes, in order.
    QStringList answers;
    // Creates the window: its creation event runs.
    std::function<std::unique_ptr<rt::Form>()> create;
};

const std::vector<ProgramWindow>& programWindows();

}  // namespace desktop
