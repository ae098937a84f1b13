#pragma once
// Edits the data of a chart: a title and one caption and value per row. "+" and "-" add
// and remove rows; each chart-type button applies the data as that kind of chart.

#include "DocumentServices.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QScrollArea;

class CChartSettingDlg : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(const DataTable&)>;
    // Without a source the dialog starts one row of a new table.
    CChartSettingDlg(const DataTable* source, Apply apply, QWidget* parent = nullptr);
    ~CChartSettingDlg() override;

    void OnAdd();
    void OnRemove();
    // 0 bars, 1 shaded bars, 2 pie: reads the rows back, applies and closes.
    void OnChartType(int type);
    // The rows' texts into the table; every item gets a new random colour.
    void ReadRows();

    int RowCount() const { return m_rowCount; }
    const DataTable& Table() const { return *m_table; }
    QLineEdit* TitleEdit() const { return m_title; }
    QLineEdit* CaptionEdit(int row) const { return m_captions.at(size_t(row)); }
    QLineEdit* ValueEdit(int row) const { return m_values.at(size_t(row)); }
    QPushButton* TypeButton(int type) const { return m_typeButtons[type]; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QScrollArea* RowArea() const { return m_area; }

    // Client height for n rows, and the most the screen leaves for it.
    static int HeightFor(int rows) { return rows * 35 + 130; }
    static int MaxHeight();

    static constexpr unsigned kTemplateId = 187;
    static constexpr int kWidth = 315;

private:
    void BuildRows();

    std::unique_ptr<DataTable> m_table;
    Apply m_apply;
    std::vector<QLineEdit*> m_captions;
    std::vector<QLineEdit*> m_values;
    int m_rowCount = 1;
    QLineEdit* m_title = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_typeButtons[3] = {nullptr, nullptr, nullptr};
    QScrollArea* m_area = nullptr;
    QWidget* m_rows = nullptr;
};
