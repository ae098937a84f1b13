#pragma once
// Asks for a value of every variable of the formula: one labelled edit box per name, and
// a "Calculate" button that returns the entries as "name:value" strings.

#include <QDialog>
#include <QStringList>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

class CCalculateDlg : public QDialog {
    Q_OBJECT
public:
    CCalculateDlg(const QStringList& names, QWidget* parent = nullptr);
    ~CCalculateDlg() override;

    // "name:" + the entered text per row, in order; filled only by the Calculate button.
    const QStringList& GetResults() const { return results_; }

    const std::vector<QLineEdit*>& Edits() const { return edits_; }
    const std::vector<QLabel*>& Labels() const { return labels_; }
    QPushButton* CalculateButton() const { return button_; }

    void OnBnClickedCalculate();

    // Client size for n rows.
    static QSize SizeFor(int n) { return QSize(230, n * 40 + 80); }

private:
    std::vector<QLineEdit*> edits_;
    std::vector<QLabel*> labels_;
    QPushButton* button_ = nullptr;
    QStringList names_;
    QStringList results_;
    int count_ = 0;
};
