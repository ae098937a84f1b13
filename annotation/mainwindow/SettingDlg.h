#pragma once
// The settings dialog: start-up page, return page, gesture support, sound recording and the
// autosave interval. It only edits its fields; the caller fills them, runs the dialog and
// takes them back on IDOK.

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;

class CSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSettingDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    int m_startupPage = 0;         // radio group 1014
    int m_returnPage = 0;          // radio group 1019
    int m_gesture = 0;             // check box 1023
    int m_recordSound = 0;         // check box 1025
    QString m_autoSaveMinutes = QStringLiteral("5");   // combo box 1028, as typed

    // Fields into the controls and back (the dialog's data exchange).
    void ToControls();
    void FromControls();

    // The control of a dialog id (tests and translation).
    QWidget* Control(int id) const;

    void OnSave();     // 1029
    void OnCancel();   // 1030
    // Esc and the close box: IDCANCEL.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnInitDialog();

    bool m_initialised = false;
    QButtonGroup* m_startup = nullptr;
    QButtonGroup* m_return = nullptr;
    QCheckBox* m_gestureBox = nullptr;
    QCheckBox* m_soundBox = nullptr;
    QComboBox* m_minutes = nullptr;
};
