#pragma once
// The dustbin: an icon in the lower right corner of the screen, shown while selected objects
// are dragged; the main window deletes them when they are released over it.

#include "LayeredWindow.h"

class CDustbinDlg : public LayeredWindow {
    Q_OBJECT
public:
    explicit CDustbinDlg(QWidget* parent);

    // Places the window by the icon and the screen and draws it.
    void OnInitDialog();
    void Render();
    // Where the icon goes on a screen of that size.
    static RectLTRB PlaceFor(QSize screen, QSize icon);
    const QImage& Icon() const { return m_icon; }

protected:
    bool event(QEvent* e) override;

private:
    QImage m_icon;
};
