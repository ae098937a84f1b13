/*
 * Modal dialog that collects a table caption and row and column counts. OK runs OnOK, which reads
 * and checks the counts. Only a pair that passes reaches the InsertTable callback and closes the
 * dialog. A refusal leaves the dialog open with the message shown in red.
 */
#include "TableSettingDlg.h"

#include "DialogControls.h"
#include "Language.h"
#include "NumberText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using controls::Control;
using controls::Static;

} // namespace

CTableSettingDlg::CTableSettingDlg(InsertTable insert, QWidget* parent) : QDialog(parent), m_insert(std::move(insert))
{
    setObjectName(QStringLiteral("CTableSettingDlg"));
    setWindowTitle(QStringLiteral("TableSetting"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // 188 by 119 dialog units.
    setFixedSize(282, 193);

    Static(this, 1065, QStringLiteral("Caption"), QRect(20, 20, 70, 22));
    m_captionEdit = Control<QLineEdit>(this, 1064, QRect(100, 18, 160, 24));
    Static(this, 1066, QStringLiteral("Row"), QRect(20, 55, 70, 22));
    m_rowsBox = Control<QComboBox>(this, 1071, QRect(100, 53, 160, 24));
    Static(this, 1073, QStringLiteral("Column"), QRect(20, 90, 70, 22));
    m_columnsBox = Control<QComboBox>(this, 1072, QRect(100, 88, 160, 24));
    m_error = new QLabel(this);
    // Two lines between the lists and the buttons: the refusal must be read whole.
    m_error->setGeometry(12, 114, 258, 32);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_error->setStyleSheet(QStringLiteral("color: #c00000"));
    m_cancel = Control<QPushButton>(this, 1069, QRect(40, 148, 90, 28));
    m_cancel->setText(QStringLiteral("Cancel"));
    m_ok = Control<QPushButton>(this, 1070, QRect(152, 148, 90, 28));
    m_ok->setText(QStringLiteral("OK"));
    m_ok->setDefault(true);
    // OK is wired to OnOK instead of accept, so the dialog cannot close with counts that fail the
    // check.
    connect(m_ok, &QPushButton::clicked, this, &CTableSettingDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    TranslateWindow(this, kTemplateId);
    for (QComboBox* box : {m_rowsBox, m_columnsBox}) {
        box->setEditable(true);
        // Item i - 1 holds the text of i, so the indexes set below pick 5 rows and 4 columns.
        for (int i = 1; i <= kMaxCount; ++i)
            box->addItem(FormatIntText(i));
    }
    m_rowsBox->setCurrentIndex(4);
    m_columnsBox->setCurrentIndex(3);
    // m_caption still holds its initial value here, so the edit starts with that default caption.
    m_captionEdit->setText(m_caption);
}

void CTableSettingDlg::OnOK()
{
    // The caption is kept even when the counts are refused below.
    m_caption = m_captionEdit->text();
    const QString rowsText = m_rowsBox->currentText().trimmed();
    const QString colsText = m_columnsBox->currentText().trimmed();
    const int rows = ParseIntText(rowsText), cols = ParseIntText(colsText);
    // Only the counts the lists offer: a typed 0, "abc" or 2.5 would lay out no grid.
    auto whole = [](const QString& text, int n) { return text == FormatIntText(n) && n >= 1 && n <= kMaxCount; };
    if (!whole(rowsText, rows) || !whole(colsText, cols)) {
        m_error->setText(GetLanguageText(290, QStringLiteral("Rows and columns: whole numbers from 1 to 15.")));
        return;
    }
    m_error->clear();
    // Without a callback the dialog still accepts, and nothing is inserted.
    if (m_insert)
        m_insert(m_caption, rows, cols);
    accept();
}
