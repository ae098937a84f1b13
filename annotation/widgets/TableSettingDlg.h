/*
 * The dialog owns a single InsertTable callback. OnOK calls it with the caption and the checked
 * counts just before it accepts, and the accessors hand out the child widgets the constructor
 * builds.
 */
#pragma once
// Asks for the caption and the numbers of rows and columns of a new table and inserts it.

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CTableSettingDlg : public QDialog {
    Q_OBJECT
public:
    using InsertTable = std::function<void(const QString& caption, int rows, int columns)>;
    CTableSettingDlg(InsertTable insert, QWidget* parent = nullptr);

    // It is public, so it can be run without a click, and it closes the dialog only when both
    // counts pass.
    void OnOK();

    QLineEdit* CaptionEdit() const { return m_captionEdit; }
    QComboBox* RowsBox() const { return m_rowsBox; }
    QComboBox* ColumnsBox() const { return m_columnsBox; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* ErrorLabel() const { return m_error; }

    static constexpr unsigned kTemplateId = 182;
    // Sets both how many numbers each list offers and the largest count OnOK accepts.
    static constexpr int kMaxCount = 15;

private:
    InsertTable m_insert;
    QString m_caption = QStringLiteral("Table");
    QLineEdit* m_captionEdit = nullptr;
    QComboBox* m_rowsBox = nullptr;
    QComboBox* m_columnsBox = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_error = nullptr;
};
