/*
 * Figure-based resource categories: figure sets read from one ".dat" file and the custom folder of
 * saved selections, plus helpers that turn a page's selection into one figure and draw a figure to
 * a picture. A selection cloned by MakeSelectionFigure is either appended to the set, which is
 * then saved whole, or written as its own timestamped file in the custom folder. Custom cells show
 * decoded picture thumbnails or cards cached by size and path until the next Load.
 */
#include "ResCategories.h"

#include "BaseHelpers.h"
#include "DataStream.h"
#include "DrawingHelpers.h"
#include "Folders.h"
#include "PageNode.h"
#include "PathUtils.h"
#include "PenNodeCombination.h"
#include "PenNodeFactory.h"
#include "ResReaders.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Figures and selections of the library are small; a file past this is not read.
constexpr qint64 kMaxFigureFileBytes = qint64(64) << 20;

// What the custom tab's cards may take together, in KiB (some hundreds of cells).
constexpr qsizetype kCardsKiB = 16 << 10;

// A saved selection of the custom tab.
bool IsFigureFile(const QString& path)
{
    // Checked before IsImageFile wherever both are used, so a ".dat" file is never treated as a
    // picture.
    return path.endsWith(QStringLiteral(".dat"));
}

QByteArray ReadBounded(const QString& path)
{
    QFile f(path);
    // An unopenable file or one over 64 MiB gives an empty array, which the readers receive in
    // place of its bytes.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFigureFileBytes)
        return QByteArray();
    return f.readAll();
}

// A figure's picture cut to its transformed bounds and fitted into the cell.
void DrawFigureFitted(QPainter& dc, const PenNode& figure, const RectLTRB& cell)
{
    const QImage picture = RenderFigure(figure);
    if (!picture.isNull())
        DrawImageFit(dc, &picture, cell);
}

} // namespace

std::unique_ptr<PenNode> MakeSelectionFigure(PageNode* page)
{
    if (!page)
        return nullptr;
    // Selected objects keep the page's order within the figure.
    std::vector<const PenNode*> selected;
    for (const auto& object : page->Objects())
        if (object && object->GetState() == StateSelected)
            selected.push_back(object.get());
    if (selected.empty())
        return nullptr;
    std::unique_ptr<PenNode> figure;
    if (selected.size() == 1) {
        figure = selected.front()->Clone();
        figure->SetState(StateNormal);
    } else {
        auto group = std::make_unique<PenNode_Combination>();
        for (const PenNode* object : selected) {
            std::unique_ptr<PenNode> clone = object->Clone();
            clone->SetState(StateNormal);
            group->AddChild(clone.get());
        }
        figure = std::move(group);
    }
    // Bounds are recalculated before the move, which uses them, and again after it so the stored
    // bounds show the new origin. Example: bounds at (120,40) shift by (-120,-40) to start at
    // (0,0).
    figure->RecalcBounds();
    RectXYWH bounds;
    figure->GetTransformedBounds(bounds);
    figure->Translate(float(-bounds.X), float(-bounds.Y));
    figure->RecalcBounds();
    return figure;
}

QImage RenderFigure(const PenNode& figure)
{
    RectXYWH b;
    figure.GetTransformedBounds(b);
    // Empty bounds or more than 16,777,216 pixels (16 << 20) give a null picture; 4096 by 4096 is
    // exactly the limit and is still drawn.
    if (b.Width <= 0 || b.Height <= 0 || int64_t(b.Width) * b.Height > int64_t(16) << 20)
        return QImage();
    QImage picture = CreateArgbBitmap(b.Width, b.Height);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::white);
    QPainter g(&picture);
    g.setRenderHint(QPainter::Antialiasing, true);
    // Shifts the painter so the bounds' top-left lands on the picture's corner.
    g.translate(-double(b.X), -double(b.Y));
    // Drawing may update cached state of the object; the set keeps its own copy.
    std::unique_ptr<PenNode> copy = figure.Clone();
    copy->Draw(g);
    return picture;
}

// ---- figure sets ----

CVirtualClass::CVirtualClass()
{
    m_path = JoinPath(ResLibFolder(), QStringLiteral("VirtualClassRes/Chemical.dat"));
}

void CVirtualClass::Load()
{
    CBaseRes::Load();
    if (!m_path.endsWith(QStringLiteral(".dat")))
        m_path += QStringLiteral(".dat");
    // The extension is added before m_file is set, so SetFile and SaveFile use the path that was
    // read.
    m_file = m_path;
    // Cleared before reading, so no figure of an earlier load remains.
    m_figures.clear();
    m_partial = ReadFigureSet(ReadBounded(m_file), m_figures) == SetReadResult::Partial;
}

void CVirtualClass::DrawItem(QPainter& dc, int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const RectLTRB cell = GetItemRect(index);
    dc.save();
    dc.fillRect(QRect(cell.left, cell.top, cell.Width(), cell.Height()), Qt::white);
    DrawFigureFitted(dc, *m_figures[size_t(index)], cell);
    dc.restore();
    DrawFrame(dc, index);
}

void CVirtualClass::BeginDrag()
{
    // Nothing is dragged without a valid selection or a sink to receive it.
    if (m_selected < 0 || m_selected >= GetCount() || !m_sink)
        return;
    const PenNode& figure = *m_figures[size_t(m_selected)];
    const QImage picture = RenderFigure(figure);
    // The dragged value holds its own clone, so the set's figure stays with the set.
    const ResFigure value(figure.Clone().release());
    m_sink->OnItemDragged(ResDrag_Figure, &picture, QVariant::fromValue(value));
}

bool CVirtualClass::SaveFile()
{
    QString error;
    // A set read only in part keeps its old bytes beside the new file.
    const bool ok = SaveFigureSet(m_file, m_figures, m_partial, &error);
    if (ok)
        m_partial = false;
    else if (m_sink)
        m_sink->ReportError(error);
    return ok;
}

void CVirtualClass::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    CBaseRes::DeleteItem(index);
    // Every deletion rewrites the set file at once.
    SaveFile();
}

void CVirtualClass::AddSelection(PageNode* page)
{
    std::unique_ptr<PenNode> figure = MakeSelectionFigure(page);
    if (!figure)
        return;
    m_figures.push_back(std::move(figure));
    // Notified before saving, so the new figure is shown even when the write fails and an error is
    // reported.
    Notify();
    SaveFile();
}

// ---- custom selections ----

CCustomRes::CCustomRes() : m_thumbnails([this] { Notify(); }), m_cards(kCardsKiB)
{
    // The custom tab starts at the library's "CustomRes/Default" folder; the thumbnails' callback
    // calls Notify when a picture has been decoded.
    m_path = JoinPath(ResLibFolder(), QStringLiteral("CustomRes/Default"));
}

void CCustomRes::Load()
{
    CBaseRes::Load();
    m_items.clear();
    m_pictures.clear();
    // Cards and picture flags are dropped at each listing, so files changed on disk are read
    // again.
    m_cards.clear();
    QStringList names;
    ListFiles(names, m_path);
    for (const QString& name : names) {
        const QString path = JoinPath(m_path, name);
        m_items.append(path);
        if (!IsFigureFile(path) && IsImageFile(path))
            m_pictures.insert(path);
    }
}

QString CCustomRes::SaveNode(const PenNode* figure)
{
    if (!figure)
        return QString();
    // Two selections of one second must not share a file.
    const QString stamp = GetTimeStampName();
    QString path = JoinPath(m_path, stamp + QStringLiteral(".dat"));
    // Example: when "<stamp>.dat" exists, "<stamp>-2.dat" and then "<stamp>-3.dat" are tried; a
    // link counts as taken even when its target is gone.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = JoinPath(m_path, stamp + QStringLiteral("-%1.dat").arg(n));
    DataStream ds(64 * 1024);
    SavePenNode(ds, const_cast<PenNode*>(figure));
    // Either a failed serialisation or a failed write reports the path and returns empty.
    if (ds.WriteFailed() || !ds.SaveFile(path)) {
        if (m_sink)
            m_sink->ReportError(QStringLiteral("Cannot write \"%1\".").arg(path));
        return QString();
    }
    return path;
}

void CCustomRes::AddSelection(PageNode* page)
{
    std::unique_ptr<PenNode> figure = MakeSelectionFigure(page);
    if (!figure)
        return;
    const QString path = SaveNode(figure.get());
    // A failed save adds no item, but the strip is notified all the same.
    if (!path.isEmpty())
        m_items.append(path);
    Notify();
}

QImage CCustomRes::RenderItem(const RectLTRB& cell, const QString& path)
{
    const QSize size(cell.Width(), cell.Height());
    // A picture whose thumbnail is still null falls through to a card.
    if (m_pictures.contains(path))
        if (QImage shown = m_thumbnails.Shown(path, size); !shown.isNull())
            return shown;
    // The key leads with the cell size, as "96x80 " followed by the path, so a resized strip draws
    // new cards.
    const QString key = QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height()) + path;
    if (const QImage* card = m_cards.object(key))
        return *card;
    QImage card;
    if (IsFigureFile(path)) {
        if (std::unique_ptr<PenNode> figure = ReadSingleFigure(ReadBounded(path))) {
            if (const QImage picture = RenderFigure(*figure); !picture.isNull()) {
                card = CreateArgbBitmap(size.width(), size.height());
                card.fill(Qt::white);
                QPainter g(&card);
                g.setRenderHint(QPainter::SmoothPixmapTransform, true);
                DrawImageFit(g, &picture, RectLTRB(0, 0, size.width(), size.height()));
            }
        }
    } else {
        card = RenderIconCard(size.width(), size.height(), path, GetFileNameFromPath(path), 9.0f, 5);
    }
    // The cost is the card's size in KiB, at least 1: a 96 by 80 ARGB card is 30720 bytes, cost
    // 30. A null card from an unreadable figure is cached too, so that file is not read again
    // until the next Load.
    m_cards.insert(key, new QImage(card), std::max<qsizetype>(1, card.sizeInBytes() >> 10));
    return card;
}

void CCustomRes::DrawItem(QPainter& dc, int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const RectLTRB cell = GetItemRect(index);
    const QImage picture = RenderItem(cell, m_items[index]);
    // A null picture leaves the cell with only its frame.
    if (!picture.isNull()) {
        dc.save();
        dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
        DrawImageFit(dc, &picture, cell);
        dc.restore();
    }
    DrawFrame(dc, index);
}

void CCustomRes::BeginDrag()
{
    if (m_selected < 0 || m_selected >= GetCount() || !m_sink)
        return;
    const QString path = m_items[m_selected];
    const QImage picture = RenderItem(GetItemRect(m_selected), path);
    // Without a picture nothing is dragged.
    if (!picture.isNull())
        m_sink->OnItemDragged(ResDrag_File, &picture, QVariant(path));
}

void CCustomRes::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // The file is removed before the record, and the record goes even when removing fails.
    RemoveFile(m_items[index]);
    CBaseRes::DeleteItem(index);
}
