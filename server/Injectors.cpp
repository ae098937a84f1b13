/*
 * Turns injected key and mouse events into either a mutex-guarded in-memory log
 * (RecordingInjector) or real X server input through the XTEST extension (XTestInjector). Mouse
 * positions arrive as absolute coordinates in 0..65535 and are scaled onto a screen rectangle, and
 * keys come from the small InjectKey set and are mapped to X keysyms. KeyName and ToString render
 * recorded events as short strings such as "key Ctrl down" or "L+ 120,80".
 */
#include "Injectors.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>

const char* KeyName(InjectKey k)
{
    switch (k) {
    case InjectKey::Left: return "Left";
    case InjectKey::Right: return "Right";
    case InjectKey::Escape: return "Escape";
    case InjectKey::KpPlus: return "KpPlus";
    case InjectKey::KpMinus: return "KpMinus";
    case InjectKey::Ctrl: return "Ctrl";
    case InjectKey::K: return "K";
    case InjectKey::L: return "L";
    case InjectKey::E: return "E";
    case InjectKey::P: return "P";
    case InjectKey::U: return "U";
    }
    return "?";
}

std::string ToString(const InjectedEvent& e)
{
    char buf[64];
    if (e.kind == InjectedEvent::Key) {
        std::snprintf(buf, sizeof(buf), "key %s %s", KeyName(e.key), e.down ? "down" : "up");
        return buf;
    }
    const char* what = "mv";
    // Only the first button flag that is set gets named, checked in the order left down, left up,
    // right down, right up; an event with none of them prints as "mv".
    if (e.flags & kMouseLeftDown) what = "L+";
    else if (e.flags & kMouseLeftUp) what = "L-";
    else if (e.flags & kMouseRightDown) what = "R+";
    else if (e.flags & kMouseRightUp) what = "R-";
    std::snprintf(buf, sizeof(buf), "%s %d,%d", what, e.x, e.y);
    return buf;
}

void RecordingInjector::mouse(int absX, int absY, unsigned flags)
{
    std::lock_guard lock(mutex_);
    InjectedEvent e;
    e.kind = InjectedEvent::Mouse;
    e.x = absX;
    e.y = absY;
    e.flags = flags;
    events_.push_back(e);
}

void RecordingInjector::key(InjectKey key, bool down)
{
    std::lock_guard lock(mutex_);
    InjectedEvent e;
    e.kind = InjectedEvent::Key;
    e.key = key;
    e.down = down;
    events_.push_back(e);
}

// Returns a copy taken under the lock, so the caller can read it while other threads keep
// recording.
std::vector<InjectedEvent> RecordingInjector::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> RecordingInjector::text() const
{
    std::vector<std::string> out;
    // Formats from the copy that events() returns, so the mutex is not held while the strings are
    // built.
    for (const auto& e : events())
        out.push_back(ToString(e));
    return out;
}

void RecordingInjector::clear()
{
    std::lock_guard lock(mutex_);
    events_.clear();
}

XTestInjector::XTestInjector()
{
    Display* d = XOpenDisplay(nullptr);
    // Without a display, or when the server lacks XTEST, display_ stays null and every mouse and
    // key call returns at once.
    if (!d)
        return;
    int ev, err, major, minor;
    if (!XTestQueryExtension(d, &ev, &err, &major, &minor)) {
        XCloseDisplay(d);
        return;
    }
    display_ = d;
    sw_ = DisplayWidth(d, DefaultScreen(d));
    sh_ = DisplayHeight(d, DefaultScreen(d));
}

XTestInjector::~XTestInjector()
{
    if (display_)
        XCloseDisplay(display_);
}

void XTestInjector::setScreenRect(int x, int y, int w, int h)
{
    sx_ = x;
    sy_ = y;
    sw_ = w > 0 ? w : 1;
    sh_ = h > 0 ? h : 1;
}

void XTestInjector::mouse(int absX, int absY, unsigned flags)
{
    if (!display_)
        return;
    // Scales 0..65535 onto the rectangle with the product kept in 64 bits: with sx_ 0 and sw_
    // 1920, absX 32768 gives 960.
    const int px = sx_ + int((long long)absX * sw_ / 65536);
    const int py = sy_ + int((long long)absY * sh_ / 65536);
    // Motion goes out before any button event, so a press or release lands at the new position;
    // button 1 is left and 3 is right.
    if (flags & (kMouseMove | kMouseAbsolute))
        XTestFakeMotionEvent(display_, -1, px, py, CurrentTime);
    if (flags & kMouseLeftDown)
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    if (flags & kMouseLeftUp)
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    if (flags & kMouseRightDown)
        XTestFakeButtonEvent(display_, 3, True, CurrentTime);
    if (flags & kMouseRightUp)
        XTestFakeButtonEvent(display_, 3, False, CurrentTime);
    XFlush(display_);
}

void XTestInjector::key(InjectKey key, bool down)
{
    if (!display_)
        return;
    KeySym sym = XK_Escape;
    switch (key) {
    case InjectKey::Left: sym = XK_Left; break;
    case InjectKey::Right: sym = XK_Right; break;
    case InjectKey::Escape: sym = XK_Escape; break;
    case InjectKey::KpPlus: sym = XK_KP_Add; break;
    case InjectKey::KpMinus: sym = XK_KP_Subtract; break;
    case InjectKey::Ctrl: sym = XK_Control_L; break;
    case InjectKey::K: sym = XK_k; break;
    case InjectKey::L: sym = XK_l; break;
    case InjectKey::E: sym = XK_e; break;
    case InjectKey::P: sym = XK_p; break;
    case InjectKey::U: sym = XK_u; break;
    }
    // A keysym that the current keyboard map cannot produce gives code 0, and then no event is
    // sent.
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0)
        return;
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XFlush(display_);
}
