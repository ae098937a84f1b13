/*
 * Tells whether the active window on an X11 display is a presentation shown full screen. The
 * constructor opens its own xcb connection, steps to the chosen screen, keeps its root window and
 * size, and interns the three atoms once. slideShowInFront then, under a mutex, reads the active
 * window from the root, matches its WM_CLASS against a fixed list, and accepts it when its state
 * holds the full-screen atom or its geometry covers the screen. A failed connection leaves
 * connection_ null, so every later query answers false.
 */
#include "SlideShowDetector.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// xcb replies are allocated with malloc, so Reply releases them with free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Instance or class names of the programs whose full-screen window is a slide show.
constexpr const char* kPresentationClasses[] = {"libreoffice-impress", "okular", "evince", "org.gnome.evince"};

} // namespace

X11SlideShowDetector::X11SlideShowDetector(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    // xcb_connect returns a connection object even when it fails, so the error check and the
    // disconnect are both needed.
    xcb_connection_t* c = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // screenNumber comes from the display name; a name such as ":0.1" gives 1, so one step. Fewer
    // screens than that leaves rem at 0.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = it.data->root;
    screenWidth_ = it.data->width_in_pixels;
    screenHeight_ = it.data->height_in_pixels;
    // Without the active-window atom slideShowInFront always answers false.
    activeAtom_ = atom("_NET_ACTIVE_WINDOW");
    stateAtom_ = atom("_NET_WM_STATE");
    fullscreenAtom_ = atom("_NET_WM_STATE_FULLSCREEN");
}

X11SlideShowDetector::~X11SlideShowDetector()
{
    if (connection_)
        xcb_disconnect(connection_);
}

uint32_t X11SlideShowDetector::atom(const char* name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : XCB_ATOM_NONE;
}

bool X11SlideShowDetector::IsPresentationClass(const std::string& wmClass)
{
    // WM_CLASS holds the instance and the class, each ended by a NUL.
    size_t start = 0;
    while (start < wmClass.size()) {
        // The last part may lack its NUL. "okular\0Okular\0" yields "okular" and then "Okular",
        // lowercased to match; an empty string yields no part.
        size_t end = wmClass.find('\0', start);
        if (end == std::string::npos)
            end = wmClass.size();
        std::string part = wmClass.substr(start, end - start);
        std::transform(part.begin(), part.end(), part.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        for (const char* known : kPresentationClasses)
            if (part == known)
                return true;
        start = end + 1;
    }
    return false;
}

bool X11SlideShowDetector::slideShowInFront()
{
    // Requests on the one connection are kept in order, whatever thread asks.
    std::lock_guard lock(mutex_);
    if (!connection_ || xcb_connection_has_error(connection_) || activeAtom_ == XCB_ATOM_NONE)
        return false;
    xcb_connection_t* c = connection_;
    // Every request is answered or fails on its own: a window that has just gone only
    // gives an error reply.
    Reply<xcb_get_property_reply_t> active(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!active || active->format != 32 || xcb_get_property_value_length(active.get()) < 4)
        return false;
    const xcb_window_t window = *static_cast<const uint32_t*>(xcb_get_property_value(active.get()));
    if (window == XCB_WINDOW_NONE)
        return false;

    Reply<xcb_get_property_reply_t> cls(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
    if (!cls || cls->format != 8)
        return false;
    const std::string wmClass(static_cast<const char*>(xcb_get_property_value(cls.get())),
                              size_t(xcb_get_property_value_length(cls.get())));
    if (!IsPresentationClass(wmClass))
        return false;

    Reply<xcb_get_property_reply_t> state(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, stateAtom_, XCB_ATOM_ATOM, 0, 32), nullptr));
    if (state && state->format == 32) {
        const auto* atoms = static_cast<const uint32_t*>(xcb_get_property_value(state.get()));
        // 32 units, so up to 32 atoms of state are looked at.
        const int count = xcb_get_property_value_length(state.get()) / 4;
        if (std::find(atoms, atoms + count, fullscreenAtom_) != atoms + count)
            return true;
    }
    // A presentation window that covers the screen without saying so.
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry)
        return false;
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root_, 0, 0), nullptr));
    if (!at)
        return false;
    // A geometry's position is relative to its parent, so the origin is translated to the root. A
    // 1920x1080 window at (0, 0) on a 1920x1080 screen gives 0 + 1920 >= 1920: true.
    return at->dst_x <= 0 && at->dst_y <= 0 && at->dst_x + int(geometry->width) >= screenWidth_
        && at->dst_y + int(geometry->height) >= screenHeight_;
}
