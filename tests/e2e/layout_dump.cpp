// Writes the program's two windows as the program builds them, as JSON for
// the end-to-end harness (tests/e2e/layout.py): each window's client size
// and accessible name, and each control's object name, place and size in
// the window (layout pixels), caption, accessible name and description.
// The harness takes every place and size from here, so none is written
// twice. It also carries the worked example's chart title, as the program
// words it, and its summary from the tests' shared copy
// (tests/support/worked_example.h).
//
//   layout_dump OUT.json      (on Qt's offscreen platform)
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QWidget>
#include <cstdio>

#include "chart/chart.h"
#include "support/worked_example.h"
#include "ui/form1.h"
#include "ui/form2.h"

namespace {

QJsonObject Window(const QWidget* window) {
    QJsonArray controls;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))) continue;
        const QPoint at = widget->mapTo(window, QPoint(0, 0));
        QString caption;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) caption = button->text();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) caption = label->text();
        controls.append(QJsonObject{{"name", widget->objectName()},
                                    {"x", at.x()},
                                    {"y", at.y()},
                                    {"w", widget->width()},
                                    {"h", widget->height()},
                                    {"caption", caption},
                                    {"accessible", widget->accessibleName()},
                                    {"description", widget->accessibleDescription()}});
    }
    return QJsonObject{{"w", window->width()},
                       {"h", window->height()},
                       {"accessible", window->accessibleName()},
                       {"controls", controls}};
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: layout_dump OUT.json\n");
        return 2;
    }
    ui::Form2 title;
    title.Show();
    title.Command1_Click();  // 開始: the main window
    const calc::Calculation example = testing_support::WorkedExample();
    const QJsonObject layout{{"title", Window(title.Window())},
                             {"main", Window(title.MainWindow()->Window())},
                             {"worked_example_title", QString::fromStdString(chart::ChartTitleText(
                                                          example.targetYear, example.targetMonth))},
                             {"worked_example_summary", QString::fromUtf8(testing_support::kWorkedExampleSummary)}};
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(QJsonDocument(layout).toJson()) < 0 || !out.flush()) {
        std::fprintf(stderr, "layout_dump: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
