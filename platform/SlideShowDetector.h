#pragma once
// A slide show in front on an X11 desktop: the active window (the window manager's
// _NET_ACTIVE_WINDOW) covers the screen and belongs to a presentation program, known by
// its WM_CLASS (LibreOffice Impress, Okular, Evince).

#include <QString>

#include <cstdint>
#include <mutex>
#include <string>

struct xcb_connection_t;

// Whether a slide show is in front. There is none to detect by default.
class ISlideShowDetector {
public:
    virtual ~ISlideShowDetector() = default;
    virtual bool slideShowInFront() = 0;
};

class X11SlideShowDetector : public ISlideShowDetector {
public:
    // Its own connection to the display (empty: $DISPLAY), since the server asks it on its
    // reader thread. Without a display it never detects anything.
    explicit X11SlideShowDetector(const QString& display = {});
    ~X11SlideShowDetector() override;
    X11SlideShowDetector(const X11SlideShowDetector&) = delete;
    X11SlideShowDetector& operator=(const X11SlideShowDetector&) = delete;

    bool slideShowInFront() override;

    // Whether WM_CLASS (instance and class, NUL-separated as stored) names a
    // presentation program.
    static bool IsPresentationClass(const std::string& wmClass);

private:
    uint32_t atom(const char* name);

    std::mutex mutex_;
    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
    uint32_t activeAtom_ = 0, stateAtom_ = 0, fullscreenAtom_ = 0;
};
