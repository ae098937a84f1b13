#pragma once
// The formula program's main dialog: the teacher types a formula (or writes it on the
// math input panel where one exists), sees it laid out, computes it, plots it, and every
// new formula is handed to the annotation program.

#include "MathEvent.h"
#include "MathInputPanel.h"

#include <QDialog>
#include <QIcon>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class CFormulaView;
class FormulaRecord;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

// The annotation program's main window, and the copy-data kind of a formula record.
inline const QString kMainWindowTitle = QStringLiteral("Tessaro");
inline constexpr int32_t FORMULA_COPYDATA_ID = 101;

class CFormaviaDlg : public QDialog, public IMathEvent {
    Q_OBJECT
public:
    // The sink that turns the panel's events into the dialog's actions.
    class CMathInputEvent : public IMathInputControlEvents {
    public:
        explicit CMathInputEvent(CFormaviaDlg* owner) : owner_(owner) {}
        ~CMathInputEvent() override;
        // Connects to the panel's events; a sink that is already connected refuses.
        bool Advise(IMathInputControl* panel);
        int OnInsert(const QString& formavia) override;
        int OnClose() override;

    private:
        IMathInputControl* point_ = nullptr;
        uint32_t cookie_ = 0;
        CFormaviaDlg* owner_;
    };

    // Asks for the values of the named variables; false when the user cancelled.
    using AskValues = std::function<bool(const QStringList& names, QStringList& values)>;
    // Shows the curve dialog for a formula and returns when it is closed.
    using ShowCurve = std::function<void(const FormulaRecord& formula)>;

    explicit CFormaviaDlg(MathInputControlFactory panelFactory = CreateMathInputControl, QWidget* parent = nullptr);
    ~CFormaviaDlg() override;

    void OnRedraw() override;

    void OnBnClickedInput();
    void OnBnClickedCalculate();
    void OnBnClickedCurve();
    void OnBnClickedHandWriting();
    void OnCbnSelchangeFontSize(int index);
    // Hands the view's formula to the annotation program; true when it took the message.
    bool SendFormulaToMainWindow();

    CFormulaView* View() const { return view_.get(); }
    QPlainTextEdit* Edit() const { return edit_; }
    QComboBox* FontSizeBox() const { return fontSize_; }
    QPushButton* InputButton() const { return input_; }
    QPushButton* CalculateButton() const { return calculate_; }
    QPushButton* CurveButton() const { return curve_; }
    QPushButton* HandWritingButton() const { return handWriting_; }
    IMathInputControl* Panel() const { return panel_.get(); }
    CMathInputEvent* PanelSink() const { return sink_.get(); }

    void SetAskValues(AskValues ask) { askValues_ = std::move(ask); }
    void SetShowCurve(ShowCurve show) { showCurve_ = std::move(show); }
    // How long a hand-over may wait for a busy annotation program.
    void SetHandOverTimeout(int ms) { handOverTimeoutMs_ = ms; }

    // Client size: 250 x 175 dialog units of an 11-point dialog font.
    static constexpr int kClientWidth = 500;
    static constexpr int kClientHeight = 394;
    // Where the formula is drawn (control 1002), in client coordinates.
    static QRect DrawingArea();

    static QIcon ProgramIcon();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    void CreateFormulaView();
    // After new fonts: the result row is placed again under the re-laid formula.
    void PlaceResultRow();

    std::unique_ptr<CFormulaView> view_;
    QIcon icon_;
    QComboBox* fontSize_ = nullptr;
    std::unique_ptr<IMathInputControl> panel_;
    std::unique_ptr<CMathInputEvent> sink_;

    QPlainTextEdit* edit_ = nullptr;
    QPushButton* handWriting_ = nullptr;
    QPushButton* input_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QPushButton* curve_ = nullptr;
    MathInputControlFactory panelFactory_;
    AskValues askValues_;
    ShowCurve showCurve_;
    int handOverTimeoutMs_ = 2000;
};
