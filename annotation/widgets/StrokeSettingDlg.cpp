/*
 * Runs the stroke-order dialog. The edit's text sets the record's character, presses on the
 * preview pick strokes through HitStroke, and a one-second timer replays the picked strokes one
 * step per tick. CStrokePreview keeps a 200-pixel canvas that the dialog either redraws whole
 * (DrawAll, cleared to white first) or paints over (the HitStroke and DrawUpTo pictures). The
 * dialog owns the record; only OK passes it to apply_, and Cancel drops it with the dialog.
 */
#include "StrokeSettingDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
constexpr int kPreviewSide = 200;
}

CStrokePreview::CStrokePreview(QWidget* parent) : QWidget(parent)
{
    // One pixel more on each side holds the black border drawn around the canvas.
    setFixedSize(kPreviewSide + 2, kPreviewSide + 2);
    canvas_ = QImage(kPreviewSide, kPreviewSide, QImage::Format_ARGB32_Premultiplied);
    canvas_.fill(Qt::white);
}

void CStrokePreview::Fill()
{
    canvas_.fill(Qt::white);
    update();
}

void CStrokePreview::Show(const QImage* image, bool full)
{
    if (full)
        canvas_.fill(Qt::white);
    // A null picture leaves the canvas as it is.
    if (image) {
        QPainter p(&canvas_);
        p.drawImage(QPoint(0, 0), *image);
    }
    update();
}

void CStrokePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Offset by the border pixel; the outline uses rect() shrunk by one so its right and bottom
    // lines stay inside the widget.
    p.drawImage(QPoint(1, 1), canvas_);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CStrokePreview::resizeEvent(QResizeEvent*) {}

CStrokeSettingDlg::CStrokeSettingDlg(std::unique_ptr<IStrokeOrder> record,
                                     std::function<void(const IStrokeOrder&)> apply, QWidget* parent)
    : QDialog(parent), record_(std::move(record)), apply_(std::move(apply))
{
    setWindowTitle(QStringLiteral("笔画设置"));
    auto* prompt = new QLabel(QStringLiteral("请输入汉字："), this);
    prompt->setProperty("controlId", int(kPromptId));
    edit_ = new QLineEdit(this);
    edit_->setProperty("controlId", int(kEditId));
    auto* hint = new QLabel(QStringLiteral("请用鼠标点击依次笔画确定笔画顺序："), this);
    hint->setProperty("controlId", int(kHintId));
    hint->setWordWrap(true);
    preview_ = new CStrokePreview(this);
    preview_->setProperty("controlId", int(kPreviewId));
    reset_ = new QPushButton(QStringLiteral("重置"), this);
    play_ = new QPushButton(QStringLiteral("预览"), this);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    reset_->setProperty("controlId", int(kResetId));
    play_->setProperty("controlId", int(kPlayId));
    ok_->setProperty("controlId", int(kOkId));
    cancel_->setProperty("controlId", int(kCancelId));
    // Buttons never take the default: Enter in the edit must not close the dialog.
    for (QPushButton* b : {reset_, play_, ok_, cancel_})
        b->setAutoDefault(false);

    const int margin = 12;
    prompt->setGeometry(margin, margin, 120, 24);
    edit_->setGeometry(margin + 124, margin, 80, 24);
    hint->setGeometry(margin, margin + 32, 230, 40);
    preview_->move(margin + 14, margin + 78);
    // With the preview 202 high, the buttons start at 12 + 78 + 202 + 12 = 304 and the dialog is
    // 254 by 380.
    const int buttonsTop = margin + 78 + preview_->height() + 12;
    reset_->setGeometry(margin, buttonsTop, 110, 28);
    play_->setGeometry(margin + 120, buttonsTop, 110, 28);
    ok_->setGeometry(margin, buttonsTop + 36, 110, 28);
    cancel_->setGeometry(margin + 120, buttonsTop + 36, 110, 28);
    setFixedSize(margin * 2 + 230, buttonsTop + 36 + 28 + margin);

    connect(edit_, &QLineEdit::textChanged, this, [this] { OnEditChanged(); });
    connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(play_, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });

    {
        // Filling the edit is no change of the user's: the object's order stays.
        const QSignalBlocker block(edit_);
        edit_->setText(record_->GetCharacter());
    }
    DrawRecord();
}

CStrokeSettingDlg::~CStrokeSettingDlg() = default;

void CStrokeSettingDlg::DrawRecord(int step)
{
    if (step > 0) {
        // Incremental: the picture for index step - 1 goes over what the earlier ticks drew.
        std::unique_ptr<QImage> image = record_->DrawUpTo(step - 1);
        preview_->Show(image.get(), false);
    } else {
        std::unique_ptr<QImage> image = record_->DrawAll();
        preview_->Show(image.get(), true);
    }
}

void CStrokeSettingDlg::OnEditChanged()
{
    // Each change of the text drops the picked order before the new character is set and drawn.
    record_->Reset();
    record_->SetCharacter(edit_->text());
    DrawRecord();
}

void CStrokeSettingDlg::OnLButtonDown(QPoint dialogPoint)
{
    // A press during the replay would change the order it plays.
    if (playing_)
        return;
    // Into canvas coordinates: with the preview at (26, 90) and its border pixel, a press at (126,
    // 190) becomes (99, 99).
    const QPoint p = dialogPoint - preview_->pos() - QPoint(1, 1);
    std::unique_ptr<QImage> image;
    record_->HitStroke(image, p.x(), p.y());
    preview_->Show(image.get(), false);
}

void CStrokeSettingDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(e->position().toPoint());
    QDialog::mousePressEvent(e);
}

void CStrokeSettingDlg::OnReset()
{
    // Stops any replay before the order is cleared and the whole record drawn again.
    timer_.stop();
    playing_ = 0;
    record_->Reset();
    DrawRecord();
}

void CStrokeSettingDlg::OnPreview()
{
    DrawRecord();
    preview_->Fill();
    record_->ResetOrder();
    playing_ = 1;
    step_ = 1;
    // The replay starts from a white canvas; the first stroke appears on the first tick, one
    // second after the click.
    timer_.start();
}

void CStrokeSettingDlg::OnTimer()
{
    // With three strokes, the ticks draw steps 1, 2 and 3; the fourth stops the timer and redraws
    // the whole record.
    if (playing_ && step_ <= record_->CountStrokes()) {
        DrawRecord(step_);
        ++step_;
        return;
    }
    timer_.stop();
    DrawRecord();
    playing_ = 0;
}

void CStrokeSettingDlg::OnOK()
{
    timer_.stop();
    // apply_ may be empty; the record is then only discarded with the dialog.
    if (editing_ && apply_)
        apply_(*record_);
    done(QDialog::Accepted);
}

void CStrokeSettingDlg::OnCancel()
{
    timer_.stop();
    done(QDialog::Rejected);
}
