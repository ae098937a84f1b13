#pragma once
// Edits a function curve: the function text and the ranges, steps and zero positions of
// its axes. OK hands the values to the owner's apply function; Cancel changes nothing.

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class CMathsCurveSettingDlg : public QDialog {
    Q_OBJECT
public:
    // XMin, XMax, XStep, XZero, YMin, YMax, YStep, YZero.
    using Values = std::array<float, 8>;
    using ApplyFn = std::function<void(const QString& function, const Values& values)>;
    // Why the function cannot be drawn, with the span of its text at fault (start -1 for
    // the whole); an empty reason lets it through.
    struct Refusal {
        QString reason;
        int start = -1;
        int length = 0;
    };
    using CheckFn = std::function<Refusal(const QString& function, const Values& values)>;

    CMathsCurveSettingDlg(const QString& function, const Values& values, ApplyFn apply, QWidget* parent = nullptr);
    ~CMathsCurveSettingDlg() override;

    // The owner's test of the function text with the values typed, run on OK before
    // anything is applied.
    void SetFunctionCheck(CheckFn check) { check_ = std::move(check); }

    // Reads the fields; a function the check refuses, or a step of 0 or less, is refused
    // with a note and the dialog stays.
    void OnOK();

    QLineEdit* FunctionEdit() const { return function_; }
    QLineEdit* ValueEdit(int index) const { return edits_[size_t(index)]; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QString Note() const;

    // The text a field shows: "%.1f" when that is the exact value, else the shortest text
    // that reads back as the same float, so an untouched field changes nothing.
    static QString FormatValue(float value);
    // A field's number: text that is no finite number gives 0.
    static float ReadValue(const QString& text);

    static constexpr unsigned kTemplateId = 186;
    static constexpr unsigned kOkId = 1086;
    static constexpr unsigned kCancelId = 1087;
    static constexpr unsigned kFunctionId = 1088;
    static constexpr std::array<unsigned, 8> kValueIds = {1089, 1090, 1091, 1092, 1093, 1094, 1097, 1098};

private:
    ApplyFn apply_;
    CheckFn check_;
    QLineEdit* function_ = nullptr;
    std::array<QLineEdit*, 8> edits_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* note_ = nullptr;
};
