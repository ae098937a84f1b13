#pragma once
// The screen-camera toolbar: area, whole screen, free outline, and the source switch that
// shows "Screen" (the program's windows hidden for the grab) or "Page" (grabbed with them).
// Every click goes to the main window as a function id.

#include "LayeredWindow.h"
#include "VirToolBar.h"

#include <QPointer>

class CCameraToolBarDlg : public LayeredWindow, public CVirToolBar {
    Q_OBJECT
public:
    // The press area that closes the bar, and the title's place.
    static constexpr RectLTRB kCloseArea{127, 7, 157, 30};
    static constexpr RectLTRB kTitleArea{9, 9, 120, 27};

    // functionTarget receives a FunctionButtonEvent for every click.
    CCameraToolBarDlg(QWidget* parent, QObject* functionTarget);
    ~CCameraToolBarDlg() override;

    void OnInitDialog();
    void CreateButtons();
    int GetSourceFlag() const { return m_sourceFlag; }

    // IBtEvent and the bar as this window implements them.
    void OnButtonDown(int id) override { CVirToolBar::OnButtonDown(id); }
    void OnButtonClick(int id) override;
    void OnButtonHover(int id, QString tip, int x, int y, RectLTRB rect) override;
    const QImage* GetNormalBackImage(int) override { return nullptr; }
    const QImage* GetSelectedBackImage(int) override { return Backdrop(m_selectedBk); }
    const QImage* GetDownBackImage(int) override { return Backdrop(m_downBk); }
    const QImage* GetDisabledBackImage(int) override { return Backdrop(m_disabledBk); }
    void Paint(QPainter& painter) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    static const QImage* Backdrop(const QImage& image) { return image.isNull() ? nullptr : &image; }
    void PaintBackground(QPainter& painter, int w, int h) const;

    QImage m_selectedBk, m_normalBk, m_downBk, m_disabledBk;
    QImage m_background;
    int m_sourceFlag = 1;
    QPointer<QObject> m_target;
};
