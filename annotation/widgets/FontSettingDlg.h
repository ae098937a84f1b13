#pragma once
// The font popup of the text tool: family, size, bold, italic, the on-screen keyboard and
// the handwriting recognizer. Every change goes straight to the host, and the focus goes
// back to the main window so typing goes on there.

#include "PopupInterfaces.h"

#include <QDialog>

class QComboBox;
class QPushButton;

class CFontSettingDlg : public QDialog {
    Q_OBJECT
public:
    CFontSettingDlg(QWidget* parent, ITextFontHost* host);

    static constexpr unsigned kTemplateId = 138;

    // The lists and first texts; called once after construction.
    void OnInitDialog();
    // The title and the buttons' texts from the current language file.
    void Translate();

    // The controls' commands (the combo boxes' selection changes and the buttons).
    void OnFamilySelected(int index);
    void OnSizeSelected(int index);
    void OnRecognizerSelected(int index);
    void OnBold();
    void OnItalic();
    void OnKeyboard();

    QComboBox* FamilyBox() const { return m_family; }
    QComboBox* SizeBox() const { return m_size; }
    QComboBox* RecognizerBox() const { return m_recognizer; }
    int IsBold() const { return m_bold; }
    int IsItalic() const { return m_italic; }

    // Adds the text where a sorted list would put it (text order, as the list compares).
    static void AddSorted(QComboBox* box, const QString& text);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    ITextFontHost* m_host = nullptr;
    QComboBox* m_recognizer = nullptr;
    QComboBox* m_family = nullptr;
    QComboBox* m_size = nullptr;
    QPushButton* m_boldButton = nullptr;
    QPushButton* m_italicButton = nullptr;
    QPushButton* m_keyboardButton = nullptr;
    int m_bold = 0;
    int m_italic = 0;
};
