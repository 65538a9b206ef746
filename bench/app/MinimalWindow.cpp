// The start-up benchmark's baseline: the smallest Qt widgets program with a window to show, one
// window whose only control is a focused line edit. It reports its first frame the same way
// the reader does.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "app/startup/FirstFrameReport.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    quillby::FirstFrameReport::InstallIfRequested();
    QWidget window;
    window.setObjectName(QStringLiteral("MinimalWindow"));
    window.resize(400, 150);
    QLineEdit edit(&window);
    edit.setGeometry(20, 20, 200, 30);
    edit.setFocus();
    window.show();
    return QApplication::exec();
}
