/*
 * Turns pointer and key calls into real system input, or into a list for tests. RecordingInjector
 * appends each call as an InjectedEvent under its mutex, and KeyName and ToString render those
 * events as text. XTestInjector loads the XTest functions once per process, opens the default
 * display, and scales positions of 0 to 65535 onto a screen rectangle in X pixels before sending
 * motion, button and key requests. UInputInjector creates a virtual device on a uinput node and
 * writes kernel input events to it. It scales positions first to pixels in the primary rectangle,
 * then onto the device's 0 to 65535 range over the whole desktop. Its default one-pixel geometry
 * sends every position to the origin until setGeometry is called.
 */
#include "Injectors.h"

#include "SystemLibrary.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Falls back to "?" for a value outside the enumeration, such as one cast from an integer.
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

// A mouse event shows only the first button flag found, checked in the order left down, left up,
// right down, right up, and reads "mv" with none. For example, kMouseAbsolute with kMouseLeftDown
// at 100,200 gives "L+ 100,200".
std::string ToString(const InjectedEvent& e)
{
    char buf[64];
    if (e.kind == InjectedEvent::Key) {
        std::snprintf(buf, sizeof(buf), "key %s %s", KeyName(e.key), e.down ? "down" : "up");
        return buf;
    }
    const char* what = "mv";
    if (e.flags & kMouseLeftDown) what = "L+";
    else if (e.flags & kMouseLeftUp) what = "L-";
    else if (e.flags & kMouseRightDown) what = "R+";
    else if (e.flags & kMouseRightUp) what = "R-";
    std::snprintf(buf, sizeof(buf), "%s %d,%d", what, e.x, e.y);
    return buf;
}

// Stores positions exactly as given, without scaling, so tests see the caller's 0 to 65535 values.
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

// Returns a copy taken under the lock, so a caller can read it while other threads keep injecting.
std::vector<InjectedEvent> RecordingInjector::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

// Formats a snapshot from events(), so the text is built outside the lock.
std::vector<std::string> RecordingInjector::text() const
{
    std::vector<std::string> out;
    for (const auto& e : events())
        out.push_back(ToString(e));
    return out;
}

void RecordingInjector::clear()
{
    std::lock_guard lock(mutex_);
    events_.clear();
}

namespace {

// The XTest library (and libXext behind it) is loaded when the first injector is made:
// the programs start without it.
constexpr const char* kXTestLibrary = "libXtst.so.6";

// Holds function pointers with the exact types of the XTest declarations; XTest() fills them from
// the library opened at run time.
struct XTestApi {
    decltype(&XTestQueryExtension) queryExtension = nullptr;
    decltype(&XTestFakeMotionEvent) fakeMotion = nullptr;
    decltype(&XTestFakeButtonEvent) fakeButton = nullptr;
    decltype(&XTestFakeKeyEvent) fakeKey = nullptr;
};

// Loaded once per process and kept; null, after one warning, when the library or one of
// its functions is missing: the injector is then not available, as without the extension.
const XTestApi* XTest()
{
    // A function-local static is initialised once, even with concurrent first calls, so the
    // library is opened and the warning given at most once. A failed load stays null for the rest
    // of the process.
    static const XTestApi* const api = []() -> const XTestApi* {
        void* library = OpenSystemLibrary(kXTestLibrary, "XTest is not usable");
        if (!library)
            return nullptr;
        // Static so that the returned pointer stays valid after the lambda returns.
        static XTestApi loaded;
        if (!ResolveFunction(library, "XTestQueryExtension", loaded.queryExtension) ||
            !ResolveFunction(library, "XTestFakeMotionEvent", loaded.fakeMotion) ||
            !ResolveFunction(library, "XTestFakeButtonEvent", loaded.fakeButton) ||
            !ResolveFunction(library, "XTestFakeKeyEvent", loaded.fakeKey)) {
            SayLibraryLacksAFunction(kXTestLibrary, "XTest is not usable");
            return nullptr;
        }
        return &loaded;
    }();
    return api;
}

} // namespace

// Leaves display_ null, so available() is false, when XTest is missing, no display opens, or the
// server lacks the extension. In that last case the display is closed again. On success the
// rectangle covers the whole default screen at 0,0.
XTestInjector::XTestInjector()
{
    const XTestApi* xtest = XTest();
    if (!xtest)
        return;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    int ev, err, major, minor;
    if (!xtest->queryExtension(d, &ev, &err, &major, &minor)) {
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

// A width or height of zero or less becomes 1, so scaling still yields a one-pixel target rather
// than an empty span.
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
    // Scales in 64 bits so the product cannot overflow. For example, with sw_ 1920, absX 32768
    // gives 32768*1920/65536 = 960, plus sx_.
    const int px = sx_ + int((long long)absX * sw_ / 65536);
    const int py = sy_ + int((long long)absY * sh_ / 65536);
    // Set whenever display_ is: the library was loaded by the constructor.
    const XTestApi* xtest = XTest();
    // Motion goes first, so a press in the same call lands at the new position.
    if (flags & (kMouseMove | kMouseAbsolute))
        xtest->fakeMotion(display_, -1, px, py, CurrentTime);
    if (flags & kMouseLeftDown)
        xtest->fakeButton(display_, 1, True, CurrentTime);
    if (flags & kMouseLeftUp)
        xtest->fakeButton(display_, 1, False, CurrentTime);
    if (flags & kMouseRightDown)
        xtest->fakeButton(display_, 3, True, CurrentTime);
    if (flags & kMouseRightUp)
        xtest->fakeButton(display_, 3, False, CurrentTime);
    // Xlib buffers requests; flushing sends them now instead of with some later request.
    XFlush(display_);
}

void XTestInjector::key(InjectKey key, bool down)
{
    if (!display_)
        return;
    // Escape is the keysym used if key holds a value outside the enumeration.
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
    // A keysym absent from the current keyboard map gives keycode 0, and the key is then dropped.
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0)
        return;
    XTest()->fakeKey(display_, code, down ? True : False, CurrentTime);
    XFlush(display_);
}

namespace {

// The constructor enables exactly the keys it lists through this function. The kernel drops codes
// a device has not enabled, so a new InjectKey must also join that list.
int LinuxKey(InjectKey key)
{
    switch (key) {
    case InjectKey::Left: return KEY_LEFT;
    case InjectKey::Right: return KEY_RIGHT;
    case InjectKey::Escape: return KEY_ESC;
    case InjectKey::KpPlus: return KEY_KPPLUS;
    case InjectKey::KpMinus: return KEY_KPMINUS;
    case InjectKey::Ctrl: return KEY_LEFTCTRL;
    case InjectKey::K: return KEY_K;
    case InjectKey::L: return KEY_L;
    case InjectKey::E: return KEY_E;
    case InjectKey::P: return KEY_P;
    case InjectKey::U: return KEY_U;
    }
    return KEY_ESC;
}

} // namespace

UInputInjector::UInputInjector(const char* device)
{
    // Non-blocking, so a write never stalls the caller. If open fails, fd_ stays -1 and
    // available() is false.
    const int fd = ::open(device, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    // Chains the setup calls with &&, so the first failure skips the rest and the descriptor is
    // closed below.
    bool ok = ::ioctl(fd, UI_SET_EVBIT, EV_KEY) == 0 && ::ioctl(fd, UI_SET_EVBIT, EV_ABS) == 0 &&
              ::ioctl(fd, UI_SET_EVBIT, EV_SYN) == 0 && ::ioctl(fd, UI_SET_KEYBIT, BTN_LEFT) == 0 &&
              ::ioctl(fd, UI_SET_KEYBIT, BTN_RIGHT) == 0 && ::ioctl(fd, UI_SET_ABSBIT, ABS_X) == 0 &&
              ::ioctl(fd, UI_SET_ABSBIT, ABS_Y) == 0;
    for (InjectKey k : {InjectKey::Left, InjectKey::Right, InjectKey::Escape, InjectKey::KpPlus, InjectKey::KpMinus,
                        InjectKey::Ctrl, InjectKey::K, InjectKey::L, InjectKey::E, InjectKey::P, InjectKey::U})
        ok = ok && ::ioctl(fd, UI_SET_KEYBIT, LinuxKey(k)) == 0;
    // The device description written before UI_DEV_CREATE gives the name, the bus and the 0 to
    // 65535 range of both axes.
    uinput_user_dev dev{};
    std::snprintf(dev.name, sizeof(dev.name), "TVR Server pointer");
    dev.id.bustype = BUS_VIRTUAL;
    dev.absmin[ABS_X] = dev.absmin[ABS_Y] = 0;
    dev.absmax[ABS_X] = dev.absmax[ABS_Y] = 65535;
    ok = ok && ::write(fd, &dev, sizeof(dev)) == ssize_t(sizeof(dev)) && ::ioctl(fd, UI_DEV_CREATE) == 0;
    if (!ok) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

// Destroys the virtual device before closing its descriptor.
UInputInjector::~UInputInjector()
{
    if (fd_ >= 0) {
        ::ioctl(fd_, UI_DEV_DESTROY);
        ::close(fd_);
    }
}

// A desktop size of zero or less falls back to the primary rectangle's size, treating the primary
// screen as the whole desktop.
void UInputInjector::setGeometry(int x, int y, int w, int h, int desktopW, int desktopH)
{
    sx_ = x;
    sy_ = y;
    sw_ = w > 0 ? w : 1;
    sh_ = h > 0 ? h : 1;
    dw_ = desktopW > 0 ? desktopW : sw_;
    dh_ = desktopH > 0 ? desktopH : sh_;
}

void UInputInjector::emitEvent(int type, int code, int value)
{
    input_event ev{};
    ev.type = uint16_t(type);
    ev.code = uint16_t(code);
    ev.value = value;
    // A failed write is ignored; that event is lost.
    [[maybe_unused]] const ssize_t n = ::write(fd_, &ev, sizeof(ev));
}

void UInputInjector::mouse(int absX, int absY, unsigned flags)
{
    if (fd_ < 0)
        return;
    // As with XTest, buttons alone leave the pointer where it is.
    if (flags & (kMouseMove | kMouseAbsolute)) {
        // Maps to desktop pixels, then onto the device range. For example, a 1920-wide primary at
        // x 1920 on a 3840-wide desktop turns absX 32768 into px 2880, then 2880*65535/3840 =
        // 49151.
        const long long px = sx_ + (long long)absX * sw_ / 65536, py = sy_ + (long long)absY * sh_ / 65536;
        emitEvent(EV_ABS, ABS_X, int(px * 65535 / dw_));
        emitEvent(EV_ABS, ABS_Y, int(py * 65535 / dh_));
    }
    if (flags & kMouseLeftDown)
        emitEvent(EV_KEY, BTN_LEFT, 1);
    if (flags & kMouseLeftUp)
        emitEvent(EV_KEY, BTN_LEFT, 0);
    if (flags & kMouseRightDown)
        emitEvent(EV_KEY, BTN_RIGHT, 1);
    if (flags & kMouseRightUp)
        emitEvent(EV_KEY, BTN_RIGHT, 0);
    // SYN_REPORT ends the batch, so the axes and buttons in it apply as one event.
    emitEvent(EV_SYN, SYN_REPORT, 0);
}

void UInputInjector::key(InjectKey key, bool down)
{
    if (fd_ < 0)
        return;
    // Each key change is sent as its own report.
    emitEvent(EV_KEY, LinuxKey(key), down ? 1 : 0);
    emitEvent(EV_SYN, SYN_REPORT, 0);
}
