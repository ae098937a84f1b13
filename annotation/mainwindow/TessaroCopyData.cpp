// Hand-overs from other programs: a formula from the formula program, a line or an arc
// from outside drawing tools, and a document from a second start of this program.

#include "TessaroDlg.h"

#include "DataStream.h"
#include "DialogResults.h"
#include "FormulaRecordHolder.h"
#include "MainToolBar.h"
#include "Language.h"
#include "PageNode.h"
#include "StartupServices.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr int32_t kShapeHandOver = 100;
constexpr int32_t kFormulaHandOver = 101;
// How often a handed document waiting for a modal window or a popup to close looks again.
constexpr int kHandedDocumentRetryMs = 200;

struct ArcHandOver {
    int32_t figureKind = 0;
    PointI centre;
    float radius = 0;
    float startAngle = 0;
    float endAngle = 0;
};

// The arc's rectangle grown by 5, each side truncated; false when a side is not an int32.
bool arcRect(const ArcHandOver& arc, RectLTRB& out)
{
    const double r = double(arc.radius) + 5.0;
    const double sides[4] = {arc.centre.x - r, arc.centre.y - r, arc.centre.x + r, arc.centre.y + r};
    for (double v : sides)
        if (!(std::trunc(v) >= double(INT32_MIN) && std::trunc(v) <= double(INT32_MAX)))
            return false;
    out = RectLTRB(int(sides[0]), int(sides[1]), int(sides[2]), int(sides[3]));
    return true;
}

QString FormulaTooLargeText()
{
    return GetLanguageText(315, QStringLiteral("The formula is too large."));
}

} // namespace

int32_t CTessaroDlg::OnCopyData(int32_t dwData, const QByteArray& data)
{
    // A document comes to the board whether it shows or not.
    if (dwData == kDocumentHandOver)
        return TakeHandedDocument(data);
    if (!isVisible())
        return 0;
    if (dwData == kFormulaHandOver) {
        if (data.isEmpty())
            return 0;
        // Only what the formula program can make is taken: a larger hand-over would hold the
        // program for seconds while it is read and laid out.
        if (data.size() > kMaxHandOverBytes) {
            ShowMessage(FormulaTooLargeText(), MB_SET_OK);
            return 1;
        }
        DataStream ds(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
        FormulaRecordHolder record;
        if (!record.LoadRecord(ds))
            return 1;
        if (!record.Record().WithinHandOverLimits()) {
            ShowMessage(FormulaTooLargeText(), MB_SET_OK);
            return 1;
        }
        InsertFormula(&record);
        return 1;
    }
    DataStream ds(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
    if (dwData != kShapeHandOver)
        return 1;

    int32_t kind = 0;
    ds.ReadInt(kind);
    if (kind == 0 || kind == 3) {
        PointI start, end;
        ds.ReadPoint(start).ReadPoint(end);
        if (ds.Failed() || !GetCurrentPage())
            return 1;
        InsertLine();
        AddPointToActiveObject(start.x, start.y);
        AddPointToActiveObject(end.x, end.y);
        AddObjectToPage(std::move(ActiveObject()));
        Redraw();
        ActiveObject().reset();
        SaveUndoState();
        SetTool(ToolId::Select);
        return 1;
    }
    if (kind != 1 && kind != 2)
        return 1;
    ArcHandOver arc;
    if (kind == 1)
        ds.ReadInt(arc.figureKind);
    ds.ReadPoint(arc.centre).ReadFloat(arc.radius).ReadFloat(arc.startAngle).ReadFloat(arc.endAngle);
    RectLTRB rect;
    // The stream reads floats as finite numbers; a rectangle off the coordinate range places nothing.
    if (ds.Failed() || !arcRect(arc, rect) || !GetCurrentPage())
        return 1;
    DeselectAll();
    if (kind == 2)
        SelectArcAndAngleTool(0);
    else if (arc.figureKind >= 0 && arc.figureKind <= 2)
        SelectArcAndAngleTool(arc.figureKind);
    InsertArcAndAngle();
    if (!ActiveObject())
        return 1;
    SetCreatedObjectRect(rect.left, rect.top, rect.right, rect.bottom);
    ActiveObject()->SetProperty(14, {&arc.startAngle, &arc.endAngle});
    ActiveObject()->SetState(StateSelected);
    AddObjectToPage(std::move(ActiveObject()));
    Redraw();
    ActiveObject().reset();
    SaveUndoState();
    SetTool(ToolId::Select);
    return 1;
}

int32_t CTessaroDlg::TakeHandedDocument(const QByteArray& data)
{
    int64_t answerBy = 0;
    const QString path = DecodeDocumentHandOver(data, &answerBy);
    // Too late: the second start no longer waits and has told the user the document was
    // not taken (this program was busy meanwhile).
    if (path.isEmpty() || m_quitRequested || QDeadlineTimer::current().deadline() > answerBy)
        return 0;
    // Opened from the event loop: the second start has its answer at once, and the
    // question the open may ask never runs inside the message's delivery.
    m_handedDocument = path;
    QTimer::singleShot(0, this, [this] { OpenHandedDocument(); });
    return 1;
}

void CTessaroDlg::OpenHandedDocument()
{
    FinishFirstPicture();
    if (m_handedDocument.isEmpty() || m_quitRequested)
        return;
    // Not under a question, a dialog, an open popup or a stroke being drawn: what they
    // work on must not be replaced beneath them.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || thread()->loopLevel() > 1
        || IsPointerDown()) {
        QTimer::singleShot(kHandedDocumentRetryMs, this, [this] { OpenHandedDocument(); });
        return;
    }
    // Nor over an open still being read: as input, it waits for it, behind its box if long,
    // and for what its end says.
    if (!SettleReading([this] { OpenHandedDocument(); }))
        return;
    const QString path = std::exchange(m_handedDocument, QString());
    if (!isVisible()) {
        show();
        if (m_mainToolBar && m_mainToolBar->IsAutoHide())
            m_mainToolBar->ToggleAutoHide();
    }
    raise();
    activateWindow();
    OpenDocument(path);
}
