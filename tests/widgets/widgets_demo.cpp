// Shows the main toolbar (with a group open) and the main menu with its language submenu
// on a real display, for looking at them as a teacher would.
// Usage: widgets_demo <program folder> [group id] [milliseconds] [language]

#include "Folders.h"
#include "Language.h"
#include "MainMenuDlg.h"
#include "MainToolBar.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 1)
        SetProgramFolderForTests(QString::fromLocal8Bit(argv[1]));
    if (argc > 4)
        LoadLangFile(QString::fromLocal8Bit(argv[4]));
    const int group = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 30;

    QWidget desk;
    desk.setStyleSheet("background: #5a7d6a;");
    desk.setGeometry(0, 0, 1024, 768);
    desk.show();

    CMainToolBar bar(&desk, &desk);
    bar.OnInitDialog();
    bar.show();
    if (group > 0)
        bar.OnButtonClick(group);
    bar.FindButton(115)->ResetState(CVirButton::Selected);
    bar.Redraw();

    IMenuEvent host;
    CMainMenuDlg menu(&desk, &host);
    const RectLTRB menuButton = bar.GetButtonRect(170);
    const RectLTRB barRect = bar.GetWindowRect();
    menu.MoveWindow(RectLTRB(barRect.left + menuButton.left, barRect.top + menuButton.bottom + 4,
                             barRect.left + menuButton.left + 1, barRect.top + menuButton.bottom + 5));
    menu.Popup();
    menu.show();
    menu.OnMouseMove(20, menu.FindItem(110)->rect.top + 5);

    // A second bar in desktop state (the logo only), and a tip over the undo button.
    CMainToolBar desktopBar(&desk, &desk);
    desktopBar.OnInitDialog();
    desktopBar.ToggleAutoHide();
    desktopBar.MoveWindow(RectLTRB(600, 500, 600 + 375, 588));
    desktopBar.show();
    desktopBar.Redraw();
    bar.activateWindow();
    QTimer::singleShot(500, &bar, [&bar] {
        // The pointer rests on the undo button: the bar shows its tip.
        const RectLTRB undo = bar.GetButtonRect(115);
        QCursor::setPos(bar.mapToGlobal(QPoint((undo.left + undo.right) / 2, (undo.top + undo.bottom) / 2)));
    });

    QTimer::singleShot(argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 8000, &app, &QApplication::quit);
    return app.exec();
}
