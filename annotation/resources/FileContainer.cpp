/*
 * Shows a document in a resizable viewer window. PDF files are drawn in a scrolled column of
 * pages. The Office extensions are first passed to a converter on a worker thread and are shown
 * only when it returns a PDF path. CPdfPagesView lays every page out at one common width and
 * renders pages during painting, keeping a few in a small cache. CFileContainer opens a temporary
 * copy of the file, chooses the PDF or the conversion route by extension, and counts generations
 * so that a conversion finishing after another file was opened or the window was closed is
 * ignored. A centred notice reports a running conversion or a document that cannot be shown.
 */
#include "FileContainer.h"

#include "Folders.h"
#include "Language.h"
#include "PdfReader.h"
#include "Sound.h"
#include "VideoDlg.h"
#include "Worker.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <memory>

namespace {

// The cache is a map keyed by page index, so when it is full the lowest index is evicted, not the
// oldest entry.
constexpr size_t kCachedPages = 6;
// Pages larger than this many pixels at the view's width are drawn as blank sheets.
constexpr qint64 kMaxPagePixels = qint64(40) << 20;

bool IsOfficeExtension(const QString& ext)
{
    // The match is exact and case-sensitive: "DOCX" does not count.
    for (const char* e : {"doc", "docx", "ppt", "pptx", "xls", "xlsx"})
        if (ext == QLatin1String(e))
            return true;
    return false;
}

} // namespace

// ---- the pages ----

CPdfPagesView::CPdfPagesView(QWidget* parent) : QWidget(parent)
{
    // A damaged file is said in the viewer; the library's own complaints go nowhere.
    // The PDF module is loaded with the first file shown, not with the viewer.
}

CPdfPagesView::~CPdfPagesView() = default;

void CPdfPagesView::Clear()
{
    m_document.reset();
    m_sizes.clear();
    m_cache.clear();
    // Reapplying the current width shrinks the fixed size to the empty layout.
    SetPageWidth(m_width);
}

bool CPdfPagesView::Load(const QString& path)
{
    Clear();
    // A damaged file is said in the viewer; the library's own complaints go nowhere.
    static const bool quiet = [] {
        if (IPdfModule* module = PdfModule())
            module->Quiet();
        return true;
    }();
    (void)quiet;
    std::unique_ptr<IPdfDocument> document = OpenPdf(path);
    if (!document || document->PageCount() <= 0)
        return false;
    std::vector<QSizeF> sizes;
    sizes.reserve(size_t(document->PageCount()));
    for (int i = 0; i < document->PageCount(); ++i) {
        QSizeF size = document->PageSize(i);
        // Rejects sizes of 1 point or less and above 100,000; a NaN fails the first test as well.
        if (!(size.width() > 1.0 && size.height() > 1.0) || size.width() > 1e5 || size.height() > 1e5)
            size = QSizeF(595, 842);   // an A4 sheet stands in for a page without a usable size
        sizes.push_back(size);
    }
    m_document = std::move(document);
    m_sizes = std::move(sizes);
    SetPageWidth(m_width);
    return true;
}

// Sums the page heights from the top, each at least 1 pixel: at width 500, an A4 page of 595 by
// 842 points is 707 high. An index past the end gives a zero-height rectangle at the bottom, whose
// top is the total height.
QRect CPdfPagesView::PageRect(int index) const
{
    int y = kGap;
    for (int i = 0; i < int(m_sizes.size()); ++i) {
        const int h = std::max(1, int(m_width * m_sizes[size_t(i)].height() / m_sizes[size_t(i)].width()));
        if (i == index)
            return QRect(kGap, y, m_width, h);
        y += h + kGap;
    }
    return QRect(kGap, y, m_width, 0);
}

void CPdfPagesView::SetPageWidth(int width)
{
    const int w = std::max(50, width);
    if (w != m_width)
        m_cache.clear();
    m_width = w;
    const QRect end = PageRect(int(m_sizes.size()));
    // The total height includes the gap after the last page.
    setFixedSize(m_width + 2 * kGap, end.top());
    update();
}

QImage CPdfPagesView::RenderPage(int index)
{
    if (!m_document || index < 0 || index >= PageCount())
        return {};
    auto found = m_cache.find(index);
    if (found != m_cache.end())
        return found->second;
    const QRect r = PageRect(index);
    // A 1:100 strip at width 1000 would be 1000 by 100,000 pixels, above the limit, and is left as
    // a white sheet.
    if (qint64(r.width()) * r.height() > kMaxPagePixels)
        return {};
    // The dpi maps the page width in points onto m_width pixels: 595 points at 500 pixels gives 72
    // × 500 / 595 ≈ 60.5 dpi.
    const double dpi = 72.0 * m_width / m_sizes[size_t(index)].width();
    QImage image = m_document->Render(index, dpi, dpi);
    if (image.isNull())
        return {};
    if (m_cache.size() >= kCachedPages)
        m_cache.erase(m_cache.begin());
    m_cache[index] = image;
    return image;
}

void CPdfPagesView::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    painter.fillRect(e->rect(), QColor(128, 128, 128));
    for (int i = 0; i < PageCount(); ++i) {
        const QRect r = PageRect(i);
        // Pages are laid out top to bottom, so no later page can reach the dirty area.
        if (r.top() > e->rect().bottom())
            break;
        if (!r.intersects(e->rect()))
            continue;
        // The white sheet shows even when rendering fails or the page is over the limit.
        painter.fillRect(r, Qt::white);
        const QImage image = RenderPage(i);
        if (!image.isNull())
            painter.drawImage(r, image);
    }
}

// ---- the window ----

CFileContainer::CFileContainer(QWidget* parent) : CViewerWindow(parent)
{
    setWindowTitle(QStringLiteral("FileContainer"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setBackgroundRole(QPalette::Dark);
    m_pages = new CPdfPagesView;
    m_area->setWidget(m_pages);
    m_area->hide();
    AddButton(this, GetLanguageText(184, QStringLiteral("Exit")), kExit, RectLTRB(),
              ProgramFolder() + QStringLiteral("/UI/Icon/ResDel.png"), QString(), QString(), QString());
    resize(600, 450);
    PlaceControls();
}

CFileContainer::~CFileContainer() = default;

void CFileContainer::SetNotice(const QString& text)
{
    m_notice = text;
    update();
}

void CFileContainer::OpenFile(const QString& path)
{
    // Works on a copy of the file; an empty copy path or a copy that cannot be opened only sets
    // the notice.
    const QString copy = CopyToTempFiles(path);
    QFile file(copy);
    if (copy.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        SetNotice(GetLanguageText(297, QStringLiteral("The document could not be shown.")));
        return;
    }
    file.close();
    const QString name = QFileInfo(copy).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    if (ext == QLatin1String("pdf")) {
        // Raising the generation makes any pending conversion's finish lambda return early.
        ++m_generation;   // a conversion still running for an earlier file is not shown
        m_converting = false;
        m_kind = 1;
        if (!ShowPdf(copy))
            SetNotice(GetLanguageText(297, QStringLiteral("The document could not be shown.")));
        return;
    }
    // Other extensions change nothing, so the previous display stays.
    if (IsOfficeExtension(ext)) {
        m_kind = 0;
        StartConversion(copy);
    }
}

bool CFileContainer::ShowPdf(const QString& path)
{
    if (!m_pages->Load(path)) {
        m_area->hide();
        return false;
    }
    SetNotice(QString());
    PlaceControls();
    // A new document always starts at its first page.
    m_area->verticalScrollBar()->setValue(0);
    m_area->show();
    return true;
}

void CFileContainer::StartConversion(const QString& copy)
{
    m_pages->Clear();
    m_area->hide();
    // The worker's finish lambda compares this value with m_generation, so only the newest request
    // is shown.
    const int generation = ++m_generation;
    // Without a converter the request fails at once, and conversionFinished(false) is still
    // emitted.
    if (!m_converter) {
        m_converting = false;
        SetNotice(GetLanguageText(297, QStringLiteral("The document could not be shown.")));
        emit conversionFinished(false);
        return;
    }
    m_converting = true;
    SetNotice(GetLanguageText(296, QStringLiteral("Converting the document...")));
    const QString temp = PrivateTempFolder();
    // With no private temp folder the worker does nothing, the result stays empty, and the finish
    // lambda reports failure.
    const QString output = temp.isEmpty() ? QString() : JoinPath(temp, QStringLiteral("TempFiles/Converted"));
    // The shared string is written on the worker and read in the finish lambda; the converter is
    // copied so a later change to m_converter does not affect this run.
    auto result = std::make_shared<QString>();
    Converter converter = m_converter;
    RunOnWorker([converter, copy, output, result] {
        if (!output.isEmpty())
            *result = converter(copy, output);
    }, this, [this, generation, result] {
        if (generation != m_generation)
            return;
        m_converting = false;
        const bool shown = !result->isEmpty() && ShowPdf(*result);
        if (!shown)
            SetNotice(GetLanguageText(297, QStringLiteral("The document could not be shown.")));
        emit conversionFinished(shown);
    });
}

void CFileContainer::Close()
{
    // Closing makes a running conversion's result go unshown.
    ++m_generation;
    m_converting = false;
    hide();
}

void CFileContainer::Layout(int x, int y, int width, int height)
{
    // The window never gets smaller than 120 by 90.
    setGeometry(x, y, std::max(120, width), std::max(90, height));
    PlaceControls();
}

void CFileContainer::PlaceControls()
{
    const int W = width();
    const int H = height();
    // The bottom 30 pixels are left out of the scroll area; they hold the exit button and the
    // resize grip in the corner.
    m_grip = RectLTRB(W - 30, H - 30, W, H);
    m_area->setGeometry(0, 0, W, std::max(0, H - 30));
    const int bar = m_area->verticalScrollBar()->sizeHint().width();
    // The page width leaves room for the scroll bar and a gap on each side; SetPageWidth raises it
    // to at least 50.
    m_pages->SetPageWidth(W - bar - 2 * CPdfPagesView::kGap);
    SetButtonRect(kExit, W - 60, H - 27, W - 35, H - 2);
    m_windowRect = RectLTRB(0, 0, W, H);
    update();
}

void CFileContainer::OnButtonClick(int id)
{
    if (id == kExit)
        Close();
}

void CFileContainer::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    PlaceControls();
}

void CFileContainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(236, 240, 246));
    if (!m_notice.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(QColor(40, 40, 40));
        // The notice is centred above the 30-pixel strip at the bottom.
        painter.drawText(QRect(10, 0, width() - 20, height() - 30), Qt::AlignCenter | Qt::TextWordWrap, m_notice);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const auto& b : m_fixed)
        b->Draw(painter);
    DrawViewerGrip(painter, m_grip);
}

void CFileContainer::ResizeBy(QPoint d)
{
    // Grows the window by a drag delta; Layout holds it at its minimum size.
    Layout(x(), y(), width() + d.x(), height() + d.y());
}

void CFileContainer::keyPressEvent(QKeyEvent* e)
{
    // Neither Enter nor Esc closes the viewer.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        // Accepting the key keeps it from reaching the parent.
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
