#pragma once
// Asks for a value of every variable of a formula: one labelled edit box per name, and a
// "Calculate" button that returns the entries as "name:value" strings. A value that is
// not a number is refused there with a note, never computed as 0. Both programs use it:
// the annotation program translates it, the formula program shows it as it is.

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

class CFormulaDlg : public QDialog {
    Q_OBJECT
public:
    // translate runs once the controls exist (the button carries control id 1074).
    CFormulaDlg(const QStringList& names, const QString& caption,
                const std::function<void(QWidget*)>& translate = {}, QWidget* parent = nullptr);
    ~CFormulaDlg() override;

    // "name:" + the entered text per row, in order; filled only by the Calculate button,
    // once every row holds a number.
    const QStringList& GetValues() const { return results_; }
    // Why Calculate did not close the dialog; empty while nothing was refused.
    QString Note() const;

    const std::vector<QLineEdit*>& Edits() const { return edits_; }
    const std::vector<QLabel*>& Labels() const { return labels_; }
    QPushButton* CalculateButton() const { return button_; }

    void OnBnClickedCalculate();

    // A value the formula can be computed with: the whole text (blanks around it aside) a
    // finite number, with a point for decimals.
    static bool IsNumber(const QString& text);

    // Client size for n rows; a refused value is named in the line under the button.
    static QSize SizeFor(int n) { return QSize(230, n * 40 + 80); }

    static constexpr unsigned kTemplateId = 183;
    static constexpr unsigned kCalculateId = 1074;

private:
    std::vector<QLineEdit*> edits_;
    std::vector<QLabel*> labels_;
    QPushButton* button_ = nullptr;
    QLabel* note_ = nullptr;
    QStringList names_;
    QStringList results_;
    int count_ = 0;
};
