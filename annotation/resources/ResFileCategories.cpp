/*
 * Locates the resource library folder, seeds it from the program folder's starter copy, and
 * implements the four file-backed categories: web shortcuts, pictures, text lines and tools. Each
 * category fixes m_path from ResLibFolder() in its constructor, so a test override must be set
 * before any category is built. Load fills m_items with names under m_path, DrawItem paints the
 * cell that GetItemRect gives for an index, a press opens or launches the selected item, and
 * DeleteItem removes the file before the base class drops the entry. Out-of-range indexes are
 * ignored by every drawing, opening and deleting method.
 */
#include "ResCategories.h"

#include "BaseHelpers.h"
#include "DrawingHelpers.h"
#include "Folders.h"
#include "PathUtils.h"
#include "ResReaders.h"
#include "SafeOpener.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// A function-local static exists on first use whatever the order of static initialisation; an
// empty string means no override is set.
QString& ResLibOverride()
{
    static QString folder;
    return folder;
}

// Copies recursively but never overwrites an existing target. Each entry is tried even after a
// failure, because the step runs before "&& ok"; the result is false if the target folder could
// not be made or any link or copy failed.
bool CopyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = JoinPath(to, entry.fileName());
        if (entry.isSymLink()) {
            // Shortcuts to the program folder's tools keep pointing where they did.
            if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
                ok = QFile::link(entry.symLinkTarget(), target) && ok;
        } else if (entry.isDir()) {
            // The symlink test comes first, so a link to a folder is recreated as a link and not
            // descended into.
            ok = CopyTree(entry.absoluteFilePath(), target) && ok;
        } else if (!QFileInfo::exists(target)) {
            ok = QFile::copy(entry.absoluteFilePath(), target) && ok;
        }
    }
    return ok;
}

} // namespace

// A non-empty override wins; otherwise the library is the "ResLib" folder under the user data
// folder.
QString ResLibFolder()
{
    if (!ResLibOverride().isEmpty())
        return ResLibOverride();
    return JoinPath(GetUserDataFolder(), QStringLiteral("ResLib"));
}

void SetResLibFolderForTests(const QString& folder)
{
    ResLibOverride() = folder;
}

// An existing folder is kept as it is, with nothing merged into it. Without a starter "ResLib" in
// the program folder an empty library folder is made; otherwise the starter tree is copied. The
// result is false when the folder could not be made or a copy failed.
bool EnsureUserResLib()
{
    const QString folder = ResLibFolder();
    if (QFileInfo(folder).isDir())
        return true;
    const QString starter = JoinPath(ProgramFolder(), QStringLiteral("ResLib"));
    if (!QFileInfo(starter).isDir())
        return QDir().mkpath(folder);
    return CopyTree(starter, folder);
}

// Moving to the trash leaves the file recoverable; where that fails the file is deleted
// permanently.
bool CStringRes::RemoveFile(const QString& path)
{
    if (QFile::moveToTrash(path))
        return true;
    return QFile::remove(path);
}

// An out-of-range index gives an empty string, which ProgramOf tests for.
QString CStringRes::ItemFile(int index) const
{
    if (index < 0 || index >= m_items.size())
        return QString();
    return JoinPath(m_path, m_items[index]);
}

// ---- web shortcuts ----

CNetRes::CNetRes()
{
    // The path is fixed when the category is built, so a later override does not move an existing
    // category.
    m_path = JoinPath(ResLibFolder(), QStringLiteral("NetRes"));
}

void CNetRes::Load()
{
    CBaseRes::Load();
    m_items.clear();
    // Names keep their extension, because ItemFile joins them to m_path as they are.
    ListFilesByExtension(m_items, m_path, QStringLiteral("url"));
}

void CNetRes::DrawItem(QPainter& dc, int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const RectLTRB cell = GetItemRect(index);
    const QString name = m_items[index];
    dc.drawImage(QPoint(cell.left, cell.top),
                 RenderIconCard(m_cellWidth, m_cellHeight, ItemFile(index), name.left(name.size() - 4), 9.0f, 5));
    DrawFrame(dc, index);
}

bool CNetRes::OnLButtonDown(int x, int y)
{
    // The press is handled here only when the base class takes it; the item opened is m_selected,
    // and only when m_pressedIndex is not negative.
    if (!CBaseRes::OnLButtonDown(x, y))
        return false;
    if (m_pressedIndex >= 0)
        OpenItem(m_selected);
    return true;
}

void CNetRes::OpenItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // The shortcut's address goes to the browser; the file itself is never run.
    const QString url = ReadUrlShortcut(ItemFile(index));
    // Without a sink the error is dropped.
    QString error;
    if (!OpenSafely(url, &error) && m_sink)
        m_sink->ReportError(error);
}

void CNetRes::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // The file goes first because ItemFile needs the entry that CBaseRes::DeleteItem removes.
    RemoveFile(ItemFile(index));
    CBaseRes::DeleteItem(index);
}

// ---- pictures ----

CImageRes::CImageRes() : m_thumbnails([this] { Notify(); })
{
    m_path = JoinPath(ResLibFolder(), QStringLiteral("PicRes"));
}

void CImageRes::Load()
{
    CBaseRes::Load();
    m_items.clear();
    // The thumbnails made are kept; those still asked for of another folder are not made.
    if (m_path != m_listed)
        m_thumbnails.DropWaiting();
    // m_listed remembers which folder the waiting thumbnail requests belong to, so reloading the
    // same folder keeps them.
    m_listed = m_path;
    ListImageFiles(m_items, m_path);
}

RectLTRB CImageRes::PictureBox() const
{
    // Offsets 5 and 5 with right and bottom at 10 less than the cell: a 120 by 90 cell gives a box
    // from (5,5) to (110,80), 105 by 75.
    return RectLTRB(5, 5, m_cellWidth - 10, m_cellHeight - 10);
}

void CImageRes::DrawItem(QPainter& dc, int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const RectLTRB cell = GetItemRect(index);
    RectLTRB box = PictureBox();
    box.OffsetRect(cell.left, cell.top);
    // The same size is asked for in BeginDrag, so dragging uses the thumbnail the cell shows.
    const QImage shown = m_thumbnails.Shown(ItemFile(index), QSize(box.Width(), box.Height()));
    // Saving and restoring the painter keeps the smoothing hint from reaching DrawFrame and later
    // cells.
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
    DrawImageFit(dc, &shown, box);
    dc.restore();
    DrawFrame(dc, index);
}

void CImageRes::BeginDrag()
{
    if (m_selected < 0 || m_selected >= GetCount() || !m_sink)
        return;
    const QString path = ItemFile(m_selected);
    const RectLTRB box = PictureBox();
    const QImage shown = m_thumbnails.Shown(path, QSize(box.Width(), box.Height()));
    // No drag starts while no picture is available; the file path is the drag's data.
    if (!shown.isNull())
        m_sink->OnItemDragged(ResDrag_Picture, &shown, QVariant(path));
}

void CImageRes::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    RemoveFile(ItemFile(index));
    CBaseRes::DeleteItem(index);
}

// ---- text lines ----

CTextRes::CTextRes()
{
    // Unlike the other categories, the path names one file, not a folder.
    m_path = JoinPath(ResLibFolder(), QStringLiteral("TextRes/Animals.txt"));
}

void CTextRes::SetRect(const RectLTRB& strip)
{
    m_stripRect = strip;
    m_cellHeight = 90;
    m_cellWidth = 120;
    // Cells are fixed at 120 by 90 whatever the strip's size, with a pitch of 125 and 10 px of
    // margin: a strip 1260 wide holds (1260 - 10) / 125 = 10 cells.
    m_itemsPerPage = (strip.Width() - 10) / 125;
    RestartPaging();
}

void CTextRes::Load()
{
    // Paths chosen in the classify popup carry no extension, so ".txt" is added: "TextRes/Birds"
    // becomes "TextRes/Birds.txt".
    if (!m_path.endsWith(QStringLiteral(".txt")))
        m_path += QStringLiteral(".txt");
    // When the file is missing, the lines read before stay listed and paging is not restarted.
    if (!QFileInfo(m_path).isFile())
        return;
    ReadLines(m_path);
    RestartPaging();
}

void CTextRes::ReadLines(const QString& path)
{
    // The list is cleared before opening, so a file that cannot be opened leaves the category
    // empty.
    m_items.clear();
    QFile f(path);
    // A text file of the library is small; a huge one is read only in its first 4 MiB.
    if (!f.open(QIODevice::ReadOnly))
        return;
    m_items = DecodeTextLines(f.read(4 << 20));
}

void CTextRes::DrawItem(QPainter& dc, int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const RectLTRB cell = GetItemRect(index);
    // The card is painted off-screen on white, with black text inset 2 px, then copied to the
    // cell.
    QImage card = CreateArgbBitmap(m_cellWidth, m_cellHeight);
    card.fill(Qt::white);
    {
        QPainter g(&card);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setRenderHint(QPainter::TextAntialiasing, true);
        DrawTextInRect(g, Color(255, 0, 0, 0), m_items[index], 9.0f,
                       RectLTRB(2, 2, m_cellWidth - 5, m_cellHeight - 5), false);
    }
    dc.drawImage(QPoint(cell.left, cell.top), card);
    DrawFrame(dc, index);
}

void CTextRes::BeginDrag()
{
    if (m_selected < 0 || m_selected >= GetCount() || !m_sink)
        return;
    const QString line = m_items[m_selected];
    const QFont tahoma = FontSpec::FromPoints(QStringLiteral("Tahoma"), 16.0f).toQFont();
    // The line is measured at 16 points within a 4000 by 4000 bound; the +2 gives the text a
    // margin, and the std::max keeps an empty line's picture at least 1 by 1.
    const QSize size = MeasureText(line, tahoma, RectLTRB(0, 0, 4000, 4000));
    QImage picture = CreateArgbBitmap(std::max(1, size.width() + 2), std::max(1, size.height()));
    picture.fill(Qt::transparent);
    {
        QPainter g(&picture);
        g.setRenderHint(QPainter::TextAntialiasing, true);
        DrawTextInRect(g, Color(255, 0, 0, 0), line, 16.0f, RectLTRB(0, 0, picture.width(), picture.height()), true);
    }
    // The drag carries the line's text as its data.
    m_sink->OnItemDragged(ResDrag_Text, &picture, QVariant(line));
}

// ---- tools ----

CAuxiliaryTools::CAuxiliaryTools()
{
    m_path = JoinPath(ResLibFolder(), QStringLiteral("AuxiliaryToolsRes"));
}

void CAuxiliaryTools::Load()
{
    CBaseRes::Load();
    m_items.clear();
    // Executables come first, then shortcuts under both spellings of the extension; this sets the
    // order of m_items.
    ListFilesByExtension(m_items, m_path, QStringLiteral("exe"));
    ListFilesByExtension(m_items, m_path, QStringLiteral("lnk"));
    ListFilesByExtension(m_items, m_path, QStringLiteral("Lnk"));
}

void CAuxiliaryTools::DrawItem(QPainter& dc, int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const RectLTRB cell = GetItemRect(index);
    dc.drawImage(QPoint(cell.left, cell.top),
                 RenderIconCard(m_cellWidth, m_cellHeight, ItemFile(index), m_items[index], 8.0f, 0));
    DrawFrame(dc, index);
}

bool CAuxiliaryTools::OnLButtonDown(int x, int y)
{
    if (!CBaseRes::OnLButtonDown(x, y))
        return false;
    if (m_pressedIndex >= 0)
        LaunchItem(m_selected);
    return true;
}

// Gives an empty string for an out-of-range index or for a shortcut that does not resolve. Only a
// name ending in ".exe", case as written, counts as a program itself; anything else is resolved as
// a shortcut against the program folder.
QString CAuxiliaryTools::ProgramOf(int index) const
{
    const QString file = ItemFile(index);
    if (file.isEmpty())
        return QString();
    if (file.endsWith(QStringLiteral(".exe")))
        return file;
    return ResolveToolShortcut(file, ProgramFolder());
}

void CAuxiliaryTools::LaunchItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    if (!m_sink)
        return;
    const QString program = ProgramOf(index);
    QString error;
    if (program.isEmpty())
        m_sink->ReportError(QStringLiteral("\"%1\" names no program.").arg(m_items[index]));
    else if (!m_sink->LaunchProgram(program, &error))
        m_sink->ReportError(error);
}

void CAuxiliaryTools::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    RemoveFile(ItemFile(index));
    CBaseRes::DeleteItem(index);
}
