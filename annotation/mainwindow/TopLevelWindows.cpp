/*
 * Finds and raises other programs' top-level windows on the X display that the Qt application
 * uses. Each public call takes that display from Qt's X11 interface and keeps an ErrorGuard for
 * its whole duration. It lists the top-level windows (the EWMH client list when a live window
 * manager answers, else the root's children) and matches them by title or by WM_CLASS. Raise asks
 * the manager through client messages sent to the root when there is one, and otherwise maps and
 * focuses the window itself.
 */
#include "TopLevelWindows.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <vector>

// X11 last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display* XDisplay()
{
    if (!qGuiApp)
        return nullptr;
    // Null when the application is not running on X11, so every public call then returns false.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// A window that went away between listing and asking must not end the program.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

class ErrorGuard {
public:
    // The destructor syncs before restoring, so errors caused by requests made inside the guard
    // arrive while the ignoring handler is still installed.
    explicit ErrorGuard(Display* d) : m_display(d) { m_old = XSetErrorHandler(IgnoreXError); }
    ~ErrorGuard()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_old);
    }

private:
    Display* m_display;
    int (*m_old)(Display*, XErrorEvent*) = nullptr;
};

std::vector<unsigned char> Property(Display* d, Window w, Atom property, Atom type)
{
    std::vector<unsigned char> bytes;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 1 << 16, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data) {
        // Xlib returns format-32 items as C longs, so on a 64-bit system three window ids take 24
        // bytes.
        const size_t size = format == 32 ? count * sizeof(long) : format == 16 ? count * 2 : count;
        bytes.assign(data, data + size);
    }
    if (data)
        XFree(data);
    return bytes;
}

QString Title(Display* d, Window w)
{
    // The UTF-8 _NET_WM_NAME comes first; WM_NAME in the local encoding is the fallback.
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const std::vector<unsigned char> name = Property(d, w, netName, utf8);
    if (!name.empty())
        return QString::fromUtf8(reinterpret_cast<const char*>(name.data()), int(name.size()));
    char* plain = nullptr;
    QString title;
    if (XFetchName(d, w, &plain) && plain)
        title = QString::fromLocal8Bit(plain);
    if (plain)
        XFree(plain);
    return title;
}

Window WindowManagerCheck(Display* d)
{
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const std::vector<unsigned char> v = Property(d, DefaultRootWindow(d), check, XA_WINDOW);
    if (v.size() < sizeof(long))
        return 0;
    const Window w = Window(*reinterpret_cast<const long*>(v.data()));
    // A stale property after the manager quit points to a window that is gone.
    const std::vector<unsigned char> self = Property(d, w, check, XA_WINDOW);
    // A manager is taken as running only when its check window carries the same property pointing
    // back at itself.
    return self.size() >= sizeof(long) && Window(*reinterpret_cast<const long*>(self.data())) == w ? w : 0;
}

// The managed clients when a window manager lists them, else the root's children.
std::vector<Window> TopLevelWindows(Display* d)
{
    std::vector<Window> out;
    const Window root = DefaultRootWindow(d);
    if (WindowManagerCheck(d)) {
        const Atom list = XInternAtom(d, "_NET_CLIENT_LIST", False);
        const std::vector<unsigned char> v = Property(d, root, list, XA_WINDOW);
        const long* ids = reinterpret_cast<const long*>(v.data());
        for (size_t i = 0; i < v.size() / sizeof(long); ++i)
            out.push_back(Window(ids[i]));
        // An empty client list falls back to the window tree.
        if (!out.empty())
            return out;
    }
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree lists the children from the bottom of the stacking order upwards.
    if (XQueryTree(d, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            out.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return out;
}

Window FindWindow(Display* d, const QString& title)
{
    // The match is exact and case-sensitive; the first window in list order wins.
    for (Window w : TopLevelWindows(d))
        if (Title(d, w) == title)
            return w;
    return 0;
}

bool ClassIsOneOf(Display* d, Window w, const QStringList& names)
{
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint))
        return false;
    const QString instance = QString::fromLocal8Bit(hint.res_name ? hint.res_name : "");
    const QString cls = QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    for (const QString& name : names)
        if (!name.isEmpty()
            && (instance.compare(name, Qt::CaseInsensitive) == 0 || cls.compare(name, Qt::CaseInsensitive) == 0))
            return true;
    return false;
}

void SendRootMessage(Display* d, Window w, Atom type, long a0, long a1, long a2)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = type;
    // Format 32 lets data.l carry the longs; EWMH asks clients to send such requests to the root
    // with these masks.
    e.xclient.format = 32;
    e.xclient.data.l[0] = a0;
    e.xclient.data.l[1] = a1;
    e.xclient.data.l[2] = a2;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void Raise(Display* d, Window w)
{
    if (WindowManagerCheck(d)) {
        // Keep-above, then activation as a pager would ask for it (source 2).
        SendRootMessage(d, w, XInternAtom(d, "_NET_WM_STATE", False), 1, long(XInternAtom(d, "_NET_WM_STATE_ABOVE", False)), 0);
        SendRootMessage(d, w, XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 2, CurrentTime, 0);
    } else {
        XMapRaised(d, w);
        XWindowAttributes attributes{};
        // Focus is given only to a viewable window, since X rejects focusing one that is not
        // viewable.
        if (XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable)
            XSetInputFocus(d, w, RevertToParent, CurrentTime);
    }
    // Flushed so the requests leave now; the guard's sync follows when the public call returns.
    XFlush(d);
}

} // namespace

bool WindowWithTitleExists(const QString& title)
{
    Display* d = XDisplay();
    // An empty title is refused: Title returns an empty string for unnamed windows, so it would
    // match the first of them.
    if (!d || title.isEmpty())
        return false;
    ErrorGuard guard(d);
    return FindWindow(d, title) != 0;
}

bool RaiseWindowByTitle(const QString& title)
{
    Display* d = XDisplay();
    if (!d || title.isEmpty())
        return false;
    ErrorGuard guard(d);
    const Window w = FindWindow(d, title);
    if (!w)
        return false;
    Raise(d, w);
    return true;
}

bool RaiseWindowByClass(const QStringList& names)
{
    Display* d = XDisplay();
    if (!d || names.isEmpty())
        return false;
    ErrorGuard guard(d);
    for (Window w : TopLevelWindows(d)) {
        if (ClassIsOneOf(d, w, names)) {
            Raise(d, w);
            return true;
        }
    }
    return false;
}
