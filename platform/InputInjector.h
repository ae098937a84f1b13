#pragma once
// System pointer and keyboard input as the programs inject it: the server moves the pointer
// for board touches, and both the server and the annotation program send keys to a slide show.

enum MouseFlag : unsigned {
    kMouseMove = 0x0001,
    kMouseLeftDown = 0x0002,
    kMouseLeftUp = 0x0004,
    kMouseRightDown = 0x0008,
    kMouseRightUp = 0x0010,
    kMouseAbsolute = 0x8000,
};

enum class InjectKey { Left, Right, Escape, KpPlus, KpMinus, Ctrl, K, L, E, P, U };

// System pointer and keyboard. Positions are absolute, 0 to 65535 over the primary screen.
class IInputInjector {
public:
    virtual ~IInputInjector() = default;
    virtual void mouse(int absX, int absY, unsigned flags) = 0;
    virtual void key(InjectKey key, bool down) = 0;
};
