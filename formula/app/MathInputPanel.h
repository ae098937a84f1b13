#pragma once
// The math input panel: a handwriting pad of the platform that recognises a written
// formula and delivers it as Formavia text. The program reaches it only through
// IMathInputControl and hears from it through an IMathInputControlEvents sink.
//
// This system has no such panel: CreateMathInputControl gives none, which the program
// treats as "panel not available" (the HandWriting button then does nothing). Tests drive
// the program with a scripted panel of their own.

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// Event numbers the panel delivers through Invoke.
enum MathInputEvent : int {
    kMathInputInsert = 0,   // argument: the recognised formula as Formavia text
    kMathInputClose = 1,
    kMathInputEvent3 = 3,
};

class IMathInputControlEvents {
public:
    virtual ~IMathInputControlEvents() = default;
    // Dispatches an event by its number (0 insert, 1 close, 3 nothing); every other
    // number is ignored. Always returns 0 (success).
    int Invoke(int event, const QVariantList& arguments);

    virtual int OnInsert(const QString& /*formavia*/) { return 0; }
    virtual int OnClose() { return 0; }
    virtual int OnEvent3() { return 0; }
};

class IMathInputControl {
public:
    virtual ~IMathInputControl() = default;
    virtual bool SetPosition(int left, int top, int right, int bottom) = 0;
    virtual bool SetOwnerWindow(QWidget* owner) = 0;
    // Connects a sink to the panel's events; false when it cannot be connected.
    virtual bool Advise(IMathInputControlEvents* sink, uint32_t& cookie) = 0;
    virtual bool Unadvise(uint32_t cookie) = 0;
    virtual bool Show() = 0;
    virtual bool Hide() = 0;
};

using MathInputControlFactory = std::function<std::unique_ptr<IMathInputControl>()>;

// The panel of this system: none.
std::unique_ptr<IMathInputControl> CreateMathInputControl();
