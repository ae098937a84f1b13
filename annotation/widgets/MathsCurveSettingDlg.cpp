/*
 * Builds the curve dialog with fixed pixel geometry: a function line edit, eight value fields in
 * two columns, a red note label, and OK and Cancel buttons. Each field carries its control id in
 * the kCtrlIdProperty property and an object name taken from its label. OK reads the fields
 * through ReadValue, runs the owner's check if one is set, then refuses any step of 0 or less.
 * Only when both tests pass does it call the apply function and accept.
 */
#include "MathsCurveSettingDlg.h"

#include "Language.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <charconv>
#include <cmath>

namespace {

// Label texts in the order of Values; dropping the trailing colon gives each edit's object name
// and the field name used in the step note.
const char* const kLabels[8] = {"XMin:", "XMax:", "XStep:", "XZero:", "YMin:", "YMax:", "YStep:", "YZero:"};
// Indexes of XStep and YStep in Values and kLabels, used by the step test in OnOK.
constexpr int kXStep = 2;
constexpr int kYStep = 6;

} // namespace

QString CMathsCurveSettingDlg::FormatValue(float value)
{
    // Example: 2.5f gives "2.5", which reads back equal and is kept. 0.05f gives "0.1", which
    // reads back as 0.1f, so the to_chars path yields "0.05".
    const QString oneDecimal = QString::number(double(value), 'f', 1);
    bool ok = false;
    // ok is tested as well, so a text that failed to parse can never count as a match.
    if (oneDecimal.toFloat(&ok) == value && ok)
        return oneDecimal;
    char buffer[64];
    // to_chars with no format writes the shortest text that parses back to the same float; 64
    // bytes is more than any float needs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

float CMathsCurveSettingDlg::ReadValue(const QString& text)
{
    bool ok = false;
    // Blanks around the number are allowed; text that fails to parse, or that parses to an
    // infinity or NaN, becomes 0.
    const float v = text.trimmed().toFloat(&ok);
    return ok && std::isfinite(v) ? v : 0.0f;
}

CMathsCurveSettingDlg::CMathsCurveSettingDlg(const QString& function, const Values& values, ApplyFn apply,
                                             QWidget* parent)
    : QDialog(parent), apply_(std::move(apply))
{
    setWindowTitle(QStringLiteral("MathsCurveSetting"));
    setObjectName(QStringLiteral("CMathsCurveSettingDlg"));
    // Only title, system menu and close button; there is no minimize or maximize on this
    // fixed-size dialog.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // 210 by 165 dialog units.
    setFixedSize(315, 268);

    auto* functionLabel = new QLabel(QStringLiteral("Function:"), this);
    functionLabel->setGeometry(10, 12, 60, 24);
    function_ = new QLineEdit(function, this);
    function_->setObjectName(QStringLiteral("function"));
    function_->setProperty(kCtrlIdProperty, kFunctionId);
    function_->setGeometry(75, 12, 230, 24);

    // X values in the left column, Y values in the right one.
    for (int i = 0; i < 8; ++i) {
        // Indexes 0 to 3 go in the left column, 4 to 7 in the right. For example, i = 5 (YMax) is
        // column 1, row 1: label at (162, 84), edit at (217, 84).
        const int column = i / 4, row = i % 4;
        const int x = 10 + column * 152, y = 50 + row * 34;
        auto* label = new QLabel(QString::fromLatin1(kLabels[i]), this);
        label->setGeometry(x, y, 50, 24);
        auto* edit = new QLineEdit(FormatValue(values[size_t(i)]), this);
        edit->setObjectName(QString::fromLatin1(kLabels[i]).chopped(1));
        edit->setProperty(kCtrlIdProperty, kValueIds[size_t(i)]);
        edit->setGeometry(x + 55, y, 85, 24);
        // edits_ follows the order of Values, so OnOK reads each field back by the same index.
        edits_[size_t(i)] = edit;
    }

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setGeometry(10, 182, 295, 36);
    note_->setWordWrap(true);
    // The note stays empty until OnOK refuses something.
    note_->setStyleSheet(QStringLiteral("color: #c00000"));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setProperty(kCtrlIdProperty, kOkId);
    ok_->setGeometry(70, 222, 80, 30);
    // As the default button, OK is triggered by Enter in any field.
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setProperty(kCtrlIdProperty, kCancelId);
    cancel_->setGeometry(165, 222, 80, 30);
    connect(ok_, &QPushButton::clicked, this, &CMathsCurveSettingDlg::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    function_->setFocus();
}

CMathsCurveSettingDlg::~CMathsCurveSettingDlg() = default;

QString CMathsCurveSettingDlg::Note() const
{
    return note_->text();
}

void CMathsCurveSettingDlg::OnOK()
{
    Values values{};
    for (int i = 0; i < 8; ++i)
        values[size_t(i)] = ReadValue(edits_[size_t(i)]->text());
    // The check runs before the step test, so a refused function is reported first and the note
    // holds one reason at a time.
    if (check_) {
        const Refusal refusal = check_(function_->text(), values);
        if (!refusal.reason.isEmpty()) {
            note_->setText(refusal.reason);
            function_->setFocus();
            // A start of 0 or more selects just the span at fault; -1 selects the whole function
            // text.
            if (refusal.start >= 0)
                function_->setSelection(refusal.start, refusal.length);
            else
                function_->selectAll();
            // Returning without accept keeps the dialog open and leaves the apply function
            // uncalled.
            return;
        }
    }
    // A step of 0 or less would draw no ticks at all.
    for (int i : {kXStep, kYStep}) {
        // Example: an XStep of 0 sets the note to "XStep must be greater than 0.", then focuses
        // and selects that field.
        if (values[size_t(i)] <= 0.0f) {
            note_->setText(QStringLiteral("%1 must be greater than 0.").arg(QString::fromLatin1(kLabels[i]).chopped(1)));
            edits_[size_t(i)]->setFocus();
            edits_[size_t(i)]->selectAll();
            return;
        }
    }
    // With no apply function the dialog still accepts.
    if (apply_)
        apply_(function_->text(), values);
    accept();
}
