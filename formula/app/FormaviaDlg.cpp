/*
 * Builds the formula program's main window: a text box, a font-size list and four buttons placed
 * in dialog units, with a formula view painted in the area between them. Typed text and
 * handwriting-panel inserts both go into the view, and each new formula is then serialized and
 * sent as a copy-data message to the annotation program. Calculate and Curve work on the view's
 * record through two replaceable callbacks. The math fonts are shared with the curve dialog's
 * view, so the size in use here is restored once that dialog closes.
 */
#include "FormaviaDlg.h"

#include "FormulaDlg.h"
#include "CurvePlotter.h"
#include "DataStream.h"
#include "FormulaRecord.h"
#include "FormulaView.h"
#include "Language.h"
#include "MathNode.h"
#include "MathText.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "NumberText.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

// Dialog units of the 11-point dialog font in pixels.
constexpr double kDluX = 2.0;
constexpr double kDluY = 2.25;

// Each value is scaled and rounded on its own. For example, dlu(12, 9, 225, 14) gives x 24, y
// round(20.25) = 20, width 450 and height round(31.5) = 32.
QRect dlu(int x, int y, int w, int h)
{
    return QRect(int(std::lround(x * kDluX)), int(std::lround(y * kDluY)), int(std::lround(w * kDluX)),
                 int(std::lround(h * kDluY)));
}

// Screen rectangle of the math input panel.
constexpr int kPanelLeft = 200, kPanelTop = 100, kPanelRight = 800, kPanelBottom = 600;

// Largest font size taken from the size list; larger texts are typing slips.
constexpr float kMaxFontSize = 1000.0f;

} // namespace

// ---- panel sink -----------------------------------------------------------------------

CFormaviaDlg::CMathInputEvent::~CMathInputEvent()
{
    // Only a sink that connected holds point_, so a sink whose Advise failed unadvises nothing.
    if (point_)
        point_->Unadvise(cookie_);
}

bool CFormaviaDlg::CMathInputEvent::Advise(IMathInputControl* panel)
{
    // The panel and cookie are stored only after the panel accepts, which keeps the destructor's
    // unadvise matched to a real connection.
    if (point_ || !panel)
        return false;
    uint32_t cookie = 0;
    if (!panel->Advise(this, cookie))
        return false;
    point_ = panel;
    cookie_ = cookie;
    return true;
}

int CFormaviaDlg::CMathInputEvent::OnInsert(const QString& formavia)
{
    // Returns 0 in every case; an empty insert leaves both the view and the panel as they are.
    if (!owner_ || !owner_->view_)
        return 0;
    const QString text = formavia;
    if (text.isEmpty())
        return 0;
    // The highlight points into the tree that SetMathML replaces, so it is dropped first.
    owner_->view_->SetHighlighted(nullptr);
    owner_->view_->SetMathML(text);
    // The formula is handed over before the panel hides, so the hand-over's wait, up to the
    // time-out, comes first.
    owner_->SendFormulaToMainWindow();
    if (owner_->panel_)
        owner_->panel_->Hide();
    return 0;
}

int CFormaviaDlg::CMathInputEvent::OnClose()
{
    if (owner_ && owner_->panel_)
        owner_->panel_->Hide();
    return 0;
}

// ---- dialog ---------------------------------------------------------------------------

CFormaviaDlg::CFormaviaDlg(MathInputControlFactory panelFactory, QWidget* parent)
    : QDialog(parent), panelFactory_(std::move(panelFactory))
{
    setObjectName(QStringLiteral("CFormaviaDlg"));
    setWindowTitle(QStringLiteral("Formavia"));
    // Topmost, so it stays above the full-screen annotation program.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    // A fixed client size of 500 by 394 pixels, the room that the dialog-unit layout below fills.
    setFixedSize(kClientWidth, kClientHeight);

    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("formulaText"));
    edit_->setGeometry(dlu(12, 9, 225, 14));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setTabChangesFocus(true);

    fontSize_ = new QComboBox(this);
    fontSize_->setObjectName(QStringLiteral("fontSize"));
    fontSize_->setEditable(true);
    fontSize_->setInsertPolicy(QComboBox::NoInsert);
    const QRect comboArea = dlu(14, 148, 33, 14);
    // Only the list's position and width come from dialog units; its height is its own size hint.
    fontSize_->setGeometry(comboArea.x(), comboArea.y(), comboArea.width(), fontSize_->sizeHint().height());

    handWriting_ = new QPushButton(QStringLiteral("HandWriting"), this);
    handWriting_->setGeometry(dlu(61, 147, 50, 14));
    input_ = new QPushButton(QStringLiteral("Input"), this);
    input_->setGeometry(dlu(119, 147, 27, 14));
    calculate_ = new QPushButton(QStringLiteral("Calculate"), this);
    calculate_->setGeometry(dlu(153, 147, 38, 14));
    curve_ = new QPushButton(QStringLiteral("Curve"), this);
    curve_->setGeometry(dlu(199, 147, 34, 14));
    // With auto-default off, Enter does not press the focused or last-focused button.
    for (QPushButton* b : {handWriting_, input_, calculate_, curve_})
        b->setAutoDefault(false);

    // Tab goes from the text box through the buttons from left to right and ends at the size list,
    // which sits to their left.
    setTabOrder(edit_, handWriting_);
    setTabOrder(handWriting_, input_);
    setTabOrder(input_, calculate_);
    setTabOrder(calculate_, curve_);
    setTabOrder(curve_, fontSize_);

    connect(input_, &QPushButton::clicked, this, &CFormaviaDlg::OnBnClickedInput);
    connect(calculate_, &QPushButton::clicked, this, &CFormaviaDlg::OnBnClickedCalculate);
    connect(curve_, &QPushButton::clicked, this, &CFormaviaDlg::OnBnClickedCurve);
    connect(handWriting_, &QPushButton::clicked, this, &CFormaviaDlg::OnBnClickedHandWriting);

    // The default prompt is a modal CFormulaDlg for the names. Cancelling returns false and leaves
    // values untouched.
    askValues_ = [this](const QStringList& names, QStringList& values) {
        CFormulaDlg dlg(names, QStringLiteral("Calculate"), {}, this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        values = dlg.GetValues();
        return true;
    };
    // The default curve display is a modal curve dialog over this one; it returns only when that
    // dialog closes.
    showCurve_ = [this](const FormulaRecord& formula) {
        CMathCurveDlg dlg(formula, this);
        dlg.exec();
    };

    // Runs last, once every control it fills exists.
    OnInitDialog();
}

CFormaviaDlg::~CFormaviaDlg() = default;

QRect CFormaviaDlg::DrawingArea()
{
    // In pixels: x 24, y round(78.75) = 79, width 450, height round(213.75) = 214.
    return dlu(12, 35, 225, 95);
}

QIcon CFormaviaDlg::ProgramIcon()
{
    QIcon icon;
    // One pixmap is drawn at each size, so no size is a scaled copy of another.
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1F, 0x4E, 0x9A));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font(QStringLiteral("Times New Roman"));
        font.setStyleHint(QFont::Serif);
        font.setItalic(true);
        // The text is about 45% of the icon's side and never below 6 pixels: a 16-pixel icon gives
        // 7 and a 64-pixel icon gives 28.
        font.setPixelSize(std::max(6, size * 9 / 20));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("f(x)"));
        // The painter is ended so the pixmap is finished before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void CFormaviaDlg::OnInitDialog()
{
    icon_ = ProgramIcon();
    setWindowIcon(icon_);
    // The view exists before any handler can run; the font-size handler is connected only after
    // this.
    CreateFormulaView();
    // Sizes run from 14 to 44 in steps of 2; index 5 selects 24.
    for (int i = 0; i < 16; ++i)
        fontSize_->addItem(FormatIntText(14 + 2 * i));
    fontSize_->setCurrentIndex(5);
    // Connected after the first selection, which only shows the list's default.
    connect(fontSize_, &QComboBox::currentIndexChanged, this, &CFormaviaDlg::OnCbnSelchangeFontSize);
}

void CFormaviaDlg::CreateFormulaView()
{
    view_ = std::make_unique<CFormulaView>(this);
    const QRect area = DrawingArea();
    // Right and bottom are left + width and top + height, one more than QRect::right() and
    // QRect::bottom().
    view_->SetRect(RectLTRB(area.left(), area.top(), area.left() + area.width(), area.top() + area.height()));
}

void CFormaviaDlg::OnRedraw()
{
    update();
}

void CFormaviaDlg::paintEvent(QPaintEvent* event)
{
    // The base dialog paints first, so the view's frame and formula are drawn on top.
    QDialog::paintEvent(event);
    if (!view_)
        return;
    QPainter painter(this);
    view_->Draw(painter);
}

void CFormaviaDlg::mousePressEvent(QMouseEvent* event)
{
    // Only a left click over a formula is hit-tested. The node hit, or null for empty space,
    // becomes the highlight, and the view redraws either way.
    if (event->button() == Qt::LeftButton && view_ && view_->HasFormula()) {
        const QPoint p = event->position().toPoint();
        CMathNode* hit = view_->GetRecord()->GetRoot()->HitTest(PointI{p.x(), p.y()});
        view_->SetHighlighted(hit);
        OnRedraw();
        // The click is consumed only when it hit a node; otherwise the base dialog also handles
        // it.
        if (hit) {
            event->accept();
            return;
        }
    }
    QDialog::mousePressEvent(event);
}

void CFormaviaDlg::OnBnClickedInput()
{
    const QString text = edit_->toPlainText();
    // Empty text is ignored, so the previous formula stays.
    if (text.isEmpty())
        return;
    view_->SetHighlighted(nullptr);
    view_->SetLinearText(text);
    // The send result is not checked; when the annotation window is missing or the formula is
    // empty, nothing is sent.
    SendFormulaToMainWindow();
}

void CFormaviaDlg::OnBnClickedCalculate()
{
    if (!view_ || !view_->HasFormula())
        return;
    FormulaRecord& record = *view_->GetRecord();
    QStringList names;
    // Values are asked for only when the formula has variables; a cancelled prompt leaves values
    // empty.
    record.CollectVariables(names);
    QStringList values;
    if (!names.isEmpty() && askValues_) {
        QStringList entered;
        if (askValues_(names, entered))
            values = entered;
    }
    // A value that is no number would be computed as something else and shown as the
    // result; the dialog refuses it, and so is one given any other way.
    QString refused;
    // Each entry is read as name:value, and the text after the first colon must pass
    // CFormulaDlg::IsNumber. An entry without a colon is not checked, and the first refusal clears
    // every value.
    for (const QString& entry : std::as_const(values)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if (colon >= 0 && !CFormulaDlg::IsNumber(entry.mid(colon + 1))) {
            // The message names the variable, which is the text before the colon.
            refused = GetLanguageText(460, QStringLiteral("The value of %1 is not a number."), entry.left(colon));
            values.clear();
            break;
        }
    }
    record.SetVariableValues(values);
    // A failed calculation shows no value at all: an earlier result next to this formula
    // would read as its value.
    // With a value refused the variables have none: this fails and drops the result row.
    const bool calculated = record.Calculate();
    // Values are shown only when nothing was refused and the calculation succeeded; otherwise the
    // view shows an error text in their place.
    const bool ok = refused.isEmpty() && calculated;
    view_->SetValuesShown(ok);
    // A refusal message takes precedence over the general failure text.
    view_->SetCalculationError(ok ? QString()
                                  : !refused.isEmpty() ? refused : QStringLiteral("The formula cannot be calculated."));
    OnRedraw();
}

void CFormaviaDlg::OnBnClickedCurve()
{
    if (!view_ || !view_->HasFormula() || !showCurve_)
        return;
    // The curve dialog's own view makes the level fonts at 16; the formula here was laid
    // out with the fonts as they were, so they come back when the dialog closes.
    const float size = GetMathFontSize();
    // Blocks until the curve dialog closes.
    showCurve_(*view_->GetRecord());
    // Fonts are rebuilt only when the old size was known and the curve dialog changed it.
    if (size > 0 && GetMathFontSize() != size)
        CreateMathFonts(size);
    OnRedraw();
}

void CFormaviaDlg::OnBnClickedHandWriting()
{
    // The panel and its sink are made once; later clicks only show the panel again.
    if (!sink_) {
        // When the factory is empty or returns null there is no panel, and the click does nothing.
        panel_ = panelFactory_ ? panelFactory_() : nullptr;
        if (!panel_)
            return;
        panel_->SetPosition(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom);
        panel_->SetOwnerWindow(this);
        auto sink = std::make_unique<CMathInputEvent>(this);
        if (!sink->Advise(panel_.get()))
            return;   // the sink goes; the next click makes panel and sink again
        sink_ = std::move(sink);
    }
    panel_->Show();
}

void CFormaviaDlg::OnCbnSelchangeFontSize(int index)
{
    // Reads the chosen item's text rather than the edit line's, because typed entries are never
    // inserted into the list.
    const float size = float(ParseFloatText(fontSize_->itemText(index)));
    // A size that is no usable number keeps the fonts as they are.
    if (view_ && view_->HasFormula() && size > 0 && size <= kMaxFontSize) {
        // New fonts change every text size, so the formula is laid out again, and the result row,
        // when shown, is placed under it again.
        CreateMathFonts(size);
        view_->Layout();
        if (view_->GetValuesShown())
            PlaceResultRow();
    }
    // Redraws even when the size was refused or there is no formula.
    OnRedraw();
}

void CFormaviaDlg::PlaceResultRow()
{
    FormulaRecord& record = *view_->GetRecord();
    CRowNode* result = record.GetResult();
    if (!result)
        return;
    const RectLTRB& rect = record.GetRect();
    // Lays the result row out at the record's top-left with zero width, then moves it right by
    // half of MathAHeight and down by 1.1 times its own height; a 30-pixel row moves 33 pixels
    // down.
    const RectLTRB r = result->Layout({rect.left, rect.top, rect.left, rect.top});
    result->Offset(MathAHeight() / 2, int(r.Height() * 1.1));
}

bool CFormaviaDlg::SendFormulaToMainWindow()
{
    // Nothing is serialized while the annotation window cannot be found.
    if (!FindWindowByTitle(kMainWindowTitle))
        return false;
    // An empty formula would become an invisible object on the page.
    if (!view_ || !view_->HasFormula() || view_->GetRecord()->IsEmpty())
        return false;
    DataStream stream;
    view_->GetRecord()->Write(stream);
    // A stream with zero length or a failed write stops the send, so no partial record is handed
    // over.
    if (stream.GetLength() <= 0 || stream.WriteFailed())
        return false;
    // The reply is not used; a busy or hung annotation program only costs the time-out.
    return SendToWindow(kMainWindowTitle, WM_COPYDATA, 0, FORMULA_COPYDATA_ID, stream.ToByteArray(),
                        handOverTimeoutMs_)
        .has_value();
}
