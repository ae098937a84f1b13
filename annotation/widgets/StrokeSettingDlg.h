#pragma once
// Edits the character and the stroke order of a stroke-order object: the teacher types a
// character, clicks its strokes in the preview in teaching order, and can replay them one
// per second. OK hands the edited record to the given function.

#include "DocumentServices.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// The preview area: keeps what was drawn on it until it is drawn over or cleared.
class CStrokePreview : public QWidget {
public:
    explicit CStrokePreview(QWidget* parent);
    // Full drawing: white, then the picture; incremental: the picture over what is there.
    void Show(const QImage* image, bool full);
    void Fill();
    const QImage& Canvas() const { return canvas_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage canvas_;
};

class CStrokeSettingDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kTemplateId = 184;
    enum ControlId {
        kPromptId = 1076, kEditId = 1077, kHintId = 1078, kPreviewId = 1080,
        kResetId = 1079, kPlayId = 1010, kOkId = 1081, kCancelId = 1082,
    };

    // record is the working copy (never null); apply receives it on OK.
    CStrokeSettingDlg(std::unique_ptr<IStrokeOrder> record, std::function<void(const IStrokeOrder&)> apply,
                      QWidget* parent = nullptr);
    ~CStrokeSettingDlg() override;

    int DoModal() { return exec(); }

    void OnEditChanged();
    void OnReset();
    void OnPreview();
    void OnTimer();
    void OnOK();
    void OnCancel();
    // A press at (x, y) of the dialog.
    void OnLButtonDown(QPoint dialogPoint);

    IStrokeOrder& Record() { return *record_; }
    int IsPlaying() const { return playing_; }
    int GetStep() const { return step_; }
    QLineEdit* Edit() const { return edit_; }
    CStrokePreview* Preview() const { return preview_; }
    QPushButton* ResetButton() const { return reset_; }
    QPushButton* PreviewButton() const { return play_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    const QTimer& Timer() const { return timer_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    // With a step s the first s picked strokes drawn over the preview; else the whole record.
    void DrawRecord(int step = 0);

    int editing_ = 1;
    std::unique_ptr<IStrokeOrder> record_;
    int playing_ = 0;
    int step_ = 1;
    std::function<void(const IStrokeOrder&)> apply_;
    QLineEdit* edit_ = nullptr;
    CStrokePreview* preview_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer timer_;
};
