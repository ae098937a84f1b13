#include "WindowStyles.h"

#include "Desktop.h"

#include <QWidget>
#include <QWindow>

// On X11 a window takes a changed alpha style when it is next created (shown anew).
bool SetLayeredStyle(QWidget* window, bool on)
{
    if (!window || window->testAttribute(Qt::WA_TranslucentBackground) == on)
        return false;
    window->setAttribute(Qt::WA_TranslucentBackground, on);
    return true;
}

bool SetTransparentStyle(QWidget* window, bool on)
{
    if (!window)
        return false;
    // A shown window changes through its native window: changing the widget's flags
    // would hide it.
    QWindow* handle = window->windowHandle();
    const bool current = handle ? handle->flags().testFlag(Qt::WindowTransparentForInput)
                                : window->windowFlags().testFlag(Qt::WindowTransparentForInput);
    if (current == on)
        return false;
    if (handle)
        handle->setFlag(Qt::WindowTransparentForInput, on);
    else
        window->setWindowFlag(Qt::WindowTransparentForInput, on);
    return true;
}

bool ShowOnScreenKeyboard()
{
    return StartOnScreenKeyboard();
}
