#pragma once
// Window style switches of the annotation program's windows, and helper programs.

class QBitmap;
class QImage;
class QWidget;

// Per-pixel alpha for the window (a translucent top-level window). True when the style
// changed; nothing happens when it already matches.
bool SetLayeredStyle(QWidget* window, bool on);

// For a top-level window that shows a picture with alpha. Where the desktop blends windows it
// gets an alpha channel; elsewhere it stays opaque, since an alpha channel would show black
// beneath its see-through pixels, and is cut to its picture instead. True when it blends.
bool MakeSeeThrough(QWidget* window);
// The pixels of a picture that its window shows and takes clicks on: every drawn one where
// the window blends, the mostly drawn ones on an opaque window. Null when none is.
QBitmap ShownPixels(const QImage& picture, bool blends);
// A picture with alpha as an opaque window paints it: each pixel in its own colour.
QImage OpaqueColours(const QImage& picture);

// Click-through: input passes to the windows below. True when the style changed.
bool SetTransparentStyle(QWidget* window, bool on);

// Starts the desktop's on-screen keyboard; false when none is installed.
bool ShowOnScreenKeyboard();
