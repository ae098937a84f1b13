#pragma once
// The annotation program's own message box: a caption-less translucent box drawn from two
// skins, one message and one of four button sets. The buttons are drawn and hit-tested by
// the box itself; a press on one ends the box at once, and Enter presses the one shown as
// the default (framed). It stands above every other window of the program.

#include "DialogResults.h"
#include "types.h"

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>

#include <array>

// Where the box and its buttons go; a pure function of the texts and skin sizes.
struct TipPopLayout {
    RectLTRB window;                 // screen rectangle
    std::array<RectLTRB, 4> buttons; // Ok, Yes, No, Cancel in client coordinates; empty when absent
};

// textWidth and labelWidths (Ok, Yes, No, Cancel) are measured widths; backHeight and
// buttonHeight the skins' heights.
TipPopLayout ComputeTipPopLayout(int textWidth, const std::array<int, 4>& labelWidths, int buttonSet, QSize screen,
                                 int backHeight, int buttonHeight);

class CTipPopDlg : public QDialog {
    Q_OBJECT
public:
    // Heights used when a skin is missing or cannot be decoded.
    static constexpr int kPlainBoxHeight = 100;
    static constexpr int kPlainButtonHeight = 26;

    CTipPopDlg(QWidget* parent, const QString& text, int buttonSet);
    ~CTipPopDlg() override;

    // Runs the box; IDOK, IDYES, IDNO or IDCANCEL.
    int DoModal();

    // The button (1 Ok, 2 Yes, 3 No, 4 Cancel) under the client point, else 0.
    int HitTest(QPoint point) const;
    const TipPopLayout& Layout() const { return m_layout; }
    // The picture the box shows (window size).
    QImage Paint() const;
    int PressedButton() const { return m_pressed; }
    // The button Enter presses, framed in the picture: the set's first (Ok or Yes).
    int DefaultButton() const;
    static int DefaultButtonOfSet(int buttonSet);

    // Where the desktop does not blend windows the window is opaque and cut to its picture,
    // so that the skin's round corners do not show black; else the picture's own alpha does it.
    void ApplyShape(bool blends);

    static int ResultOfButton(int button);
    static QString ButtonLabel(int button);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void DoLayout();
    void EndWithButton(int button);

    bool m_blends = true;   // MakeSeeThrough
    QImage m_back;
    QImage m_button;
    QString m_text;
    int m_set;
    int m_pressed = 0;
    float m_fontSize = 11.0f;
    TipPopLayout m_layout;
};
