/*
 * Builds a modal dialog with a labelled number edit per name and a Calculate button. Calculate
 * checks every edit and, only when all hold finite numbers, stores "name:text" lines in results_
 * and accepts. On the first bad edit it shows a note and focuses that edit instead.
 */
#include "FormulaDlg.h"

#include "Language.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

CFormulaDlg::CFormulaDlg(const QStringList& names, const QString& caption,
                         const std::function<void(QWidget*)>& translate, QWidget* parent)
    : QDialog(parent), names_(names), count_(int(names.size()))
{
    setWindowTitle(caption);
    setObjectName(QStringLiteral("CFormulaDlg"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The window manager draws the frame here, so the sizes apply to the client area.
    setFixedSize(SizeFor(count_));

    button_ = new QPushButton(QStringLiteral("Calculate"), this);
    button_->setObjectName(QStringLiteral("calculate"));
    button_->setProperty(kCtrlIdProperty, kCalculateId);
    // The controls stack downward, 40 pixels per name. With three names the edits sit at y = 5, 45
    // and 85, the button at 140 and the note at 172.
    button_->setGeometry(75, count_ * 40 + 20, 80, 30);
    // As the default button, Enter in any edit runs Calculate.
    button_->setDefault(true);
    connect(button_, &QPushButton::clicked, this, &CFormulaDlg::OnBnClickedCalculate);

    QRect label(20, 10, 20, 30);
    QRect edit(60, 5, 140, 30);
    for (int i = 0; i < count_; ++i) {
        auto* l = new QLabel(this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(label);
        l->setText(names_[i] + QLatin1Char(':'));
        labels_.push_back(l);
        auto* e = new QLineEdit(this);
        e->setGeometry(edit);
        edits_.push_back(e);
        label.translate(0, 40);
        edit.translate(0, 40);
    }
    // Tab runs down the rows, then to the button.
    QWidget* previous = nullptr;
    for (QLineEdit* e : edits_) {
        if (previous)
            setTabOrder(previous, e);
        previous = e;
    }
    if (previous)
        setTabOrder(previous, button_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setGeometry(10, count_ * 40 + 52, 210, 26);
    note_->setStyleSheet(QStringLiteral("color: #c00000"));
    if (!edits_.empty())
        edits_.front()->setFocus();
    // The translate callback runs last, so it sees every control, including the note.
    if (translate)
        translate(this);
}

CFormulaDlg::~CFormulaDlg() = default;

QString CFormulaDlg::Note() const
{
    return note_->text();
}

bool CFormulaDlg::IsNumber(const QString& text)
{
    bool ok = false;
    // The text is trimmed first, so surrounding spaces pass. The isfinite test turns away texts
    // that parse to infinity or NaN.
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

void CFormulaDlg::OnBnClickedCalculate()
{
    // "abc" or nothing would be computed as 0 and shown as a result.
    for (int i = 0; i < count_; ++i) {
        QLineEdit* edit = edits_[size_t(i)];
        if (!IsNumber(edit->text())) {
            note_->setText(GetLanguageText(460, QStringLiteral("The value of %1 is not a number."), names_[i]));
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    results_.clear();
    for (int i = 0; i < count_; ++i)
        results_.append(names_[i] + QLatin1Char(':') + edits_[size_t(i)]->text());
    accept();
}
