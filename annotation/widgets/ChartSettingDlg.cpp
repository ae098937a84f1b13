/*
 * Edits a private clone of the source table. Each row is a caption edit and a value edit in a
 * scrolled child widget that BuildRows rebuilds from the table and the row count. Every change of
 * row count first reads the edits back through ReadRows, so text typed into the rows survives the
 * rebuild. A chart-type button reads the rows, sets the type, passes the table to the apply
 * callback and accepts. The dialog's height follows the row count up to the screen's limit, and
 * the type buttons move to sit below the rows.
 */
#include "ChartSettingDlg.h"

#include "BaseHelpers.h"
#include "DialogControls.h"
#include "Language.h"
#include "NumberText.h"
#include "PathUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>

#include <algorithm>
#include <cfloat>

namespace {

constexpr int kRowsTop = 75;   // the rows' area starts here; row i's edits at 80 + 35 i

using controls::Button;
using controls::Static;

} // namespace

// The row count is the source's item count, which may be zero; without a source there is one row
// of a new table.
CChartSettingDlg::CChartSettingDlg(const DataTable* source, Apply apply, QWidget* parent)
    : QDialog(parent),
      m_table(source ? source->Clone() : std::make_unique<DataTable>()),
      m_apply(std::move(apply)),
      m_rowCount(source ? int(source->items.size()) : 1)
{
    setObjectName(QStringLiteral("CChartSettingDlg"));
    setWindowTitle(QStringLiteral("Chart"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Static(this, 1089, QStringLiteral("Title:"), QRect(16, 14, 50, 24));
    m_title = new QLineEdit(this);
    m_title->setProperty(kCtrlIdProperty, 1090u);
    m_title->setGeometry(70, 14, 160, 24);
    Static(this, 1091, QStringLiteral("Caption"), QRect(16, 50, 100, 22));
    Static(this, 1092, QStringLiteral("Value"), QRect(130, 50, 100, 22));
    // Beside the column heads: down among the rows, the chart-type buttons that follow the
    // last row would cover them (with one row "-", with none "+").
    m_add = Button(this, 1093, QStringLiteral("+"), QRect(245, 46, 26, 26));
    m_remove = Button(this, 1094, QStringLiteral("-"), QRect(275, 46, 26, 26));
    m_typeButtons[0] = Button(this, 1010, QStringLiteral("2D Histogram"), QRect(10, 0, 95, 28));
    m_typeButtons[1] = Button(this, 1095, QStringLiteral("3D Histogram"), QRect(110, 0, 95, 28));
    m_typeButtons[2] = Button(this, 1096, QStringLiteral("Pie Chart"), QRect(210, 0, 95, 28));
    connect(m_add, &QPushButton::clicked, this, &CChartSettingDlg::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CChartSettingDlg::OnRemove);
    for (int t = 0; t < 3; ++t)
        connect(m_typeButtons[t], &QPushButton::clicked, this, [this, t] { OnChartType(t); });

    // Rows scroll once the dialog reaches the screen's height.
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidgetResizable(false);

    TranslateWindow(this, kTemplateId);
    // An empty title shows a default title instead.
    m_title->setText(m_table->title.isEmpty() ? QStringLiteral("Data Graph 1") : m_table->title);
    BuildRows();
}

CChartSettingDlg::~CChartSettingDlg() = default;

// On a 1080-pixel screen this gives 1000, and it is never below one row's height of 165.
int CChartSettingDlg::MaxHeight()
{
    // Room for the window frame and a task bar.
    return std::max(HeightFor(1), GetScreenHeight() - 80);
}

void CChartSettingDlg::BuildRows()
{
    // The edits live in the old rows widget deleted next, so the pointers to them go first.
    m_captions.clear();
    m_values.clear();
    delete m_rows;
    m_rows = new QWidget;
    // For 3 rows the rows widget is 115 pixels tall.
    m_rows->resize(240, m_rowCount * 35 + 10);
    for (int i = 0; i < m_rowCount; ++i) {
        auto* caption = new QLineEdit(m_rows);
        caption->setProperty(kCtrlIdProperty, 1300u + unsigned(i));
        caption->setGeometry(16, 5 + 35 * i, 100, 25);
        auto* value = new QLineEdit(m_rows);
        value->setProperty(kCtrlIdProperty, 1400u + unsigned(i));
        value->setGeometry(130, 5 + 35 * i, 100, 25);
        // Rows beyond the table's items get a numbered default caption and an empty value.
        if (size_t(i) < m_table->items.size()) {
            caption->setText(m_table->items[size_t(i)].caption);
            value->setText(FloatToText(m_table->items[size_t(i)].value));
        } else {
            caption->setText(QStringLiteral("Item %1").arg(i + 1));
        }
        m_captions.push_back(caption);
        m_values.push_back(value);
    }
    m_area->setWidget(m_rows);

    // With 3 rows the height is 235, the type buttons sit at 235 - 37 = 198, and the area is 198 -
    // 75 - 5 = 118 pixels tall; the scroll bar shows only when MaxHeight cuts the height.
    const int height = std::min(HeightFor(m_rowCount), MaxHeight());
    const int buttonsTop = height - (HeightFor(0) - 93);
    m_area->setGeometry(0, kRowsTop, 240, buttonsTop - kRowsTop - 5);
    m_area->setVerticalScrollBarPolicy(height < HeightFor(m_rowCount) ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAlwaysOff);
    for (QPushButton* b : m_typeButtons)
        b->move(b->x(), buttonsTop);
    setFixedSize(kWidth, height);
}

void CChartSettingDlg::ReadRows()
{
    m_table->SetTitle(m_title->text());
    m_table->items.clear();
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < m_rowCount; ++i) {
        // Each channel is drawn from 0 to 254.
        const int r = int(rng->bounded(255u)), g = int(rng->bounded(255u)), b = int(rng->bounded(255u));
        // Clamping keeps the parsed value inside float's range before it is narrowed.
        const double value = std::clamp(ParseFloatText(m_values[size_t(i)]->text()), -double(FLT_MAX), double(FLT_MAX));
        m_table->AddItem(m_captions[size_t(i)]->text(), float(value), Color(255, r, g, b));
    }
}

void CChartSettingDlg::OnAdd()
{
    ReadRows();
    ++m_rowCount;
    BuildRows();
}

void CChartSettingDlg::OnRemove()
{
    // The rows are read before the check so the table matches the edits even when the count cannot
    // drop; at zero rows nothing is rebuilt.
    ReadRows();
    if (m_rowCount < 1)
        return;
    --m_rowCount;
    BuildRows();
}

void CChartSettingDlg::OnChartType(int type)
{
    ReadRows();
    // The type is the button's index, 0 to 2.
    m_table->SetChartType(type);
    if (m_apply)
        m_apply(*m_table);
    // Accepting comes after apply, so the callback sees the table while the dialog is still up.
    accept();
}
