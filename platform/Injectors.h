#pragma once
// System input back-ends: XTest on an X11 display, and a recorder for tests.

#include "InputInjector.h"

#include <mutex>
#include <string>
#include <vector>

struct InjectedEvent {
    enum Kind { Mouse, Key } kind = Mouse;
    int x = 0, y = 0;
    unsigned flags = 0;
    InjectKey key = InjectKey::Left;
    bool down = false;
    bool operator==(const InjectedEvent&) const = default;
};

std::string ToString(const InjectedEvent& e);
const char* KeyName(InjectKey k);

class RecordingInjector : public IInputInjector {
public:
    void mouse(int absX, int absY, unsigned flags) override;
    void key(InjectKey key, bool down) override;
    std::vector<InjectedEvent> events() const;
    // Events as text ("L+ 100,200", "mv 1,2", "L- ...", "R+", "R-", "key Left down").
    std::vector<std::string> text() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<InjectedEvent> events_;
};

struct _XDisplay;

// Pointer and keys through the XTest extension. Absolute positions cover the primary
// screen's rectangle (in X pixels).
class XTestInjector : public IInputInjector {
public:
    XTestInjector();
    ~XTestInjector() override;
    bool available() const { return display_ != nullptr; }
    void setScreenRect(int x, int y, int w, int h);
    void mouse(int absX, int absY, unsigned flags) override;
    void key(InjectKey key, bool down) override;

private:
    _XDisplay* display_ = nullptr;
    int sx_ = 0, sy_ = 0, sw_ = 1, sh_ = 1;
};

// Pointer and keys through a uinput device, for sessions without XTest (Wayland, console).
// The device's absolute range spans the whole desktop; positions of 0 to 65535 cover the
// primary screen's rectangle inside it. Needs write access to /dev/uinput.
class UInputInjector : public IInputInjector {
public:
    explicit UInputInjector(const char* device = "/dev/uinput");
    ~UInputInjector() override;
    bool available() const { return fd_ >= 0; }
    // Primary screen rectangle and the whole desktop's size, in pixels.
    void setGeometry(int x, int y, int w, int h, int desktopW, int desktopH);
    void mouse(int absX, int absY, unsigned flags) override;
    void key(InjectKey key, bool down) override;

private:
    void emitEvent(int type, int code, int value);
    int fd_ = -1;
    int sx_ = 0, sy_ = 0, sw_ = 1, sh_ = 1, dw_ = 1, dh_ = 1;
};
