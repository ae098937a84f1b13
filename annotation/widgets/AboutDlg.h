#pragma once
// The about box: one picture, "AboutDlg.png", centred on the screen with per-pixel alpha,
// closed by a click. Without the picture it is a plain box closed by a click or Esc. The
// picture carries the program's name and mark; the words below them come from the current
// language file, so the box speaks the language the teacher chose.

#include "LayeredWindow.h"

class QEventLoop;

class CAboutDlg : public LayeredWindow {
    Q_OBJECT
public:
    static constexpr QSize kPlainSize{420, 260};

    explicit CAboutDlg(QWidget* parent = nullptr);

    // Centres the window on the primary screen at the picture's size and shows the picture.
    void OnInitDialog();
    // Shows the box and returns 1 (IDOK) once it is closed.
    int DoModal();
    // Ends the modal run (a click, or Esc).
    void EndDialog();
    bool HasPicture() const { return !m_picture.isNull(); }
    // The description and the closing hint in the current language.
    static QString Description();
    static QString CloseHint();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Present();

    QImage m_picture;
    QEventLoop* m_loop = nullptr;
};
