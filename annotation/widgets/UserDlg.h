#pragma once
// The user dialog: chooses the current profile, adds and deletes profiles, and picks the
// current profile's keys by clicking them: all keys above, the profile's keys below. Every
// change is written at once; closing the dialog, OK or Cancel, reloads the custom-key bar.

#include "UserConfig.h"
#include "VirToolBar.h"

#include <QDialog>
#include <QRect>

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;

class CUserDlg : public QDialog, public CVirToolBar {
    Q_OBJECT
public:
    static constexpr int kKeysPerRow = 16;

    // refreshKeys reloads the custom-key bar; it runs when the dialog closes.
    CUserDlg(QWidget* parent, std::function<void()> refreshKeys);
    ~CUserDlg() override;

    void FillUserList();
    void ReloadKeys();
    void LoadKeyButtons();
    void OnAdd();
    void OnDelete();
    void OnSelectUser(int index);
    void OnBrowse();

    // The two key areas in client coordinates: all keys, the profile's keys.
    QRect KeysArea() const;
    QRect CustomKeysArea() const;
    CUserConfig& Profiles() { return m_profiles; }
    QComboBox* UserList() const { return m_userList; }
    QLineEdit* PathEdit() const { return m_pathEdit; }

    // The dialog's message boxes: (text, button set 1 Ok or 2 Yes/No) -> IDOK/IDYES/IDNO.
    static void SetMessageHook(std::function<int(const QString&, int)> hook);

    // IBtEvent and the bar as this dialog implements them.
    void Redraw() override;
    void OnButtonDown(int id) override { CVirToolBar::OnButtonDown(id); }
    void OnButtonClick(int id) override;
    void OnButtonHover(int id, QString tip, int x, int y, RectLTRB rect) override;
    const QImage* GetNormalBackImage(int) override { return Backdrop(m_normalBk); }
    const QImage* GetSelectedBackImage(int) override { return Backdrop(m_selectedBk); }
    const QImage* GetDownBackImage(int) override { return Backdrop(m_normalBk); }
    const QImage* GetDisabledBackImage(int) override { return nullptr; }

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    static const QImage* Backdrop(const QImage& image) { return image.isNull() ? nullptr : &image; }
    int Message(int key, const char* text, int buttons);

    CUserConfig m_profiles;
    QString m_defaultPath;
    std::function<void()> m_refreshKeys;
    QComboBox* m_userList = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    QGroupBox* m_keysFrame = nullptr;
    QGroupBox* m_customFrame = nullptr;
    QImage m_normalBk, m_selectedBk;
    QPoint m_releasePoint;
    int m_clickedId = 0;
};
