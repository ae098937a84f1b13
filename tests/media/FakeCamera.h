#pragma once
// A camera for the snapshot: connects on a given attempt, sends preview frames from a timer
// and answers a still with a picture, an empty image or an error.

#include "Webcam.h"

#include <QColor>
#include <QObject>
#include <QTimer>

struct CameraScript {
    int connectsOnAttempt = 1;   // 0: never (no camera)
    int firstFrameMs = 20;       // -1: no frame ever; -2: one frame while connecting
    enum Still { Picture, Empty, Fails } still = Picture;
    bool failsAfterConnecting = false;
};

struct CameraLog {
    int connects = 0, disconnects = 0, captures = 0;
    QRect rect;
    QWidget* parent = nullptr;
};

class FakeCamera final : public IWebcamBackend {
public:
    FakeCamera(CameraScript script, CameraLog& log) : script_(script), log_(log)
    {
        frames_.setInterval(30);
        QObject::connect(&frames_, &QTimer::timeout, [this] { Frame(); });
    }
    bool Connect(QWidget* parent, const QRect& rect, Events events) override
    {
        ++log_.connects;
        if (script_.connectsOnAttempt == 0 || log_.connects < script_.connectsOnAttempt)
            return false;
        log_.parent = parent;
        log_.rect = rect;
        events_ = std::move(events);
        connected_ = true;
        if (script_.firstFrameMs == -2)
            Frame();
        else if (script_.firstFrameMs >= 0)
            QTimer::singleShot(script_.firstFrameMs, &guard_, [this] { frames_.start(); });
        if (script_.failsAfterConnecting)
            QTimer::singleShot(0, &guard_, [this] {
                if (connected_)
                    events_.error();
            });
        return true;
    }
    void Disconnect() override
    {
        ++log_.disconnects;
        connected_ = false;
        frames_.stop();
    }
    void Capture() override
    {
        ++log_.captures;
        QTimer::singleShot(5, &guard_, [this] {
            if (!connected_)
                return;
            if (script_.still == CameraScript::Fails) {
                events_.error();
                return;
            }
            QImage picture;
            if (script_.still == CameraScript::Picture) {
                picture = QImage(64, 48, QImage::Format_RGB32);
                picture.fill(QColor(200, 30, 30));
            }
            events_.image(picture);
        });
    }

private:
    void Frame()
    {
        if (connected_)
            events_.frame();
    }
    CameraScript script_;
    CameraLog& log_;
    Events events_;
    bool connected_ = false;
    QObject guard_;   // drops the timers still pending when the camera goes
    QTimer frames_;
};
