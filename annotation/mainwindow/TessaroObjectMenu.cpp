// The object menu of a right click or an object's menu handle, its submenus and actions,
// the table and chart dialogs, and the table made from a rectangle crossed by lines.

#include "TessaroDlg.h"

#include "AnimationSettingDlg.h"
#include "BaseHelpers.h"
#include "ChartSettingDlg.h"
#include "IntRange.h"
#include "Language.h"
#include "LinkSettingDlg.h"
#include "PageNode.h"
#include "PenNodeDataGraph.h"
#include "PenNodeFormula.h"
#include "PenNodeIntelligence.h"
#include "PenNodeTable.h"
#include "PenNodeTriFigure.h"
#include "PenNodeType.h"
#include "TableSettingDlg.h"
#include "VirEdit.h"
#include "VirMenu.h"


#include <algorithm>
#include <cmath>

namespace {

// Holds one hook for the whole program in a function-local static. It stays empty until
// SetModalDialogHook fills it, and every dialog in this file reads it through RunModal.
std::function<int(QDialog&)>& ModalHook()
{
    static std::function<int(QDialog&)> hook;
    return hook;
}

// Runs the dialog through the hook when one is set, and returns the hook's result in place of the
// dialog's own exec().
int RunModal(QDialog& dlg)
{
    if (ModalHook())
        return ModalHook()(dlg);
    return dlg.exec();
}

// One fixed item of the object menu. id is what OnObjectMenu switches on, key and text go to
// GetLanguageText, and submenu is passed to AddItem as its third argument.
struct FixedItem {
    int id;
    int key;
    const char* text;
    int submenu;
};

// Menu order is array order. The five entries with submenu 1 (16, 17, 19, 20, 21) are exactly the
// ids that OnObjectMenu answers by opening a submenu.
constexpr FixedItem kObjectItems[] = {
    {10, 190, "Copy", 0},      {11, 191, "Cut", 0},          {12, 192, "Paste", 0},
    {13, 193, "Clone", 0},     {14, 194, "Lock", 0},         {15, 195, "Delete", 0},
    {16, 196, "Rotate", 1},    {17, 201, "Combine", 1},      {19, 203, "Layer Sequence", 1},
    {20, 212, "Flip", 1},      {21, 209, "Mirror", 1},       {22, 215, "Drag Copy", 0},
    {23, 216, "Hyperlink", 0}, {24, 217, "Animation", 0},
};

struct SubItem {
    int parent;
    int id;
    int key;
    const char* text;
};

// Each entry's parent is the id of a FixedItem, and ShowObjectSubmenu keeps only the entries whose
// parent matches. For example, parent 16 gives 48 to 51, which OnObjectMenu turns into rotations
// of 45, 90, 180 and 270 degrees.
constexpr SubItem kSubItems[] = {
    {16, 48, 197, "Rotate45"},       {16, 49, 198, "Rotate90"},         {16, 50, 199, "Rotate180"},
    {16, 51, 200, "Rotate270"},      {17, 52, 201, "Combine"},          {17, 53, 202, "Cancel Combine"},
    {19, 44, 204, "On Top"},         {19, 45, 205, "On Bottom"},        {19, 46, 206, "Move Up"},
    {19, 47, 207, "Move Down"},      {20, 40, 213, "FlipHorizontal"},   {20, 41, 214, "FlipVertical"},
    {21, 42, 210, "MirrorHorizontal"}, {21, 43, 211, "MirrorVertical"},
};

// The English text is read as Latin-1 and handed to GetLanguageText beside the language key.
QString Text(int key, const char* text)
{
    return GetLanguageText(key, QString::fromLatin1(text));
}

// Returns the selected objects in the page's list order as raw pointers into that list, or an
// empty vector for a null page. The pointers hold only while the list is not changed.
std::vector<PenNode*> Selected(PageNode* page)
{
    std::vector<PenNode*> out;
    if (page)
        for (const auto& node : page->Objects())
            if (node->GetState() == StateSelected)
                out.push_back(node.get());
    return out;
}

// Only the isosceles and right kinds count, so a TriFigure rectangle never takes the circle flags.
bool IsTriangle(const PenNode* n)
{
    const auto* tri = dynamic_cast<const PenNode_TriFigure*>(n);
    return tri && (tri->GetKind() == PenNode_TriFigure::IsoscelesTriangle ||
                   tri->GetKind() == PenNode_TriFigure::RightTriangle);
}

// A TriFigure rectangle counts, and so does a smart shape recognised as a rectangle or as a
// polygon.
bool IsRectangleShape(const PenNode* n)
{
    if (const auto* tri = dynamic_cast<const PenNode_TriFigure*>(n))
        return tri->GetKind() == PenNode_TriFigure::Rectangle;
    if (const auto* smart = dynamic_cast<const PenNode_Intelligence*>(n))
        return smart->GetShapeKind() == PenNode_Intelligence::ShapeRectangle ||
               smart->GetShapeKind() == PenNode_Intelligence::ShapePolygon;
    return false;
}

// At least two points are needed because CombineTable reads the first and the last point as the
// line's ends.
bool IsLineShape(const PenNode* n)
{
    if (n->GetType() == PenNodeType::Line)
        return n->GetPointCount() >= 2;
    if (const auto* smart = dynamic_cast<const PenNode_Intelligence*>(n))
        return smart->GetShapeKind() == PenNode_Intelligence::ShapeLine && n->GetPointCount() >= 2;
    return false;
}

} // namespace

// Replaces the shared hook. An empty function sends dialogs back to exec(), since RunModal tests
// the hook for emptiness.
void CTessaroDlg::SetModalDialogHook(std::function<int(QDialog&)> hook)
{
    ModalHook() = std::move(hook);
}

// ---- the menus ----

void CTessaroDlg::BuildObjectMenu()
{
    // The menu is made once and its items are rebuilt on each call. RemoveAllItems keeps repeated
    // builds from doubling the items. Showing it at its own corner lays the items out, and it is
    // then hidden again.
    if (!m_objectMenu)
        m_objectMenu = std::make_unique<CVirMenu>(this);
    m_objectMenu->SetMenuTag(kObjectMenuTag);
    m_objectMenu->RemoveAllItems();
    for (const FixedItem& item : kObjectItems)
        m_objectMenu->AddItem(item.id, Text(item.key, item.text), item.submenu, 0, 1);
    m_objectMenu->Show(m_objectMenu->GetRect().left, m_objectMenu->GetRect().top);
    m_objectMenu->SetVisible(0);
}

void CTessaroDlg::ShowNodeMenu(int x, int y)
{
    if (!m_objectMenu)
        BuildObjectMenu();
    CVirMenu& menu = *m_objectMenu;
    // An open submenu from an earlier menu is hidden so it is not left standing beside the new
    // one.
    if (m_objectSubmenu)
        m_objectSubmenu->SetVisible(0);
    // The Lock and Drag Copy check marks are refreshed from the current state each time.
    // OnObjectMenu later reads the Lock mark to decide which way to toggle.
    menu.SetItemChecked(14, AreSelectedLocked() ? 1 : 0);
    menu.SetItemChecked(22, GetDragCopy() ? 1 : 0);

    const std::vector<PenNode*> selected = Selected(GetCurrentPage());
    // The items that change an object of a kind act on the first one selected: they are
    // offered only while no selected object of that kind is locked.
    auto any = [&](int type) {
        // For example, with two strokes selected and one of them locked, Set Strokes is left out.
        return std::any_of(selected.begin(), selected.end(), [type](const PenNode* n) { return n->GetType() == type; }) &&
               std::none_of(selected.begin(), selected.end(),
                            [type](const PenNode* n) { return n->GetType() == type && n->GetLock(); });
    };
    // Calculate is shown only when exactly one formula is selected, so this last formula found is
    // the only one.
    const PenNode_Formula* formula = nullptr;
    int formulas = 0;
    bool triangle = false, incircle = false, circumcircle = false;
    // Bit 1 of the figure flags is the incircle and bit 2 the circumcircle, the same bits that
    // ToggleTriangleFlag flips. A box is checked when any unlocked selected triangle has its bit
    // set.
    for (PenNode* n : selected) {
        if (auto* f = dynamic_cast<PenNode_Formula*>(n)) {
            formula = f;
            ++formulas;
        }
        if (IsTriangle(n) && !n->GetLock()) {
            triangle = true;
            incircle = incircle || (n->GetFigureFlags() & 1);
            circumcircle = circumcircle || (n->GetFigureFlags() & 2);
        }
    }
    struct Optional {
        int id;
        int key;
        const char* text;
        bool shown;
        int checked;
    };
    // These items depend on the selection. Each is removed and added back only when it applies,
    // which puts the shown ones after the fixed items in this order.
    const Optional optional[] = {
        {25, 218, "Calculate", formulas == 1, formula && formula->GetMode() ? 1 : 0},
        {26, 219, "Set Strokes", any(PenNodeType::Stroke), 0},
        {27, 225, "Phoneticize", any(PenNodeType::Text), 0},
        {28, 226, "Set MathsCurve", any(PenNodeType::MathsCurve), 0},
        {29, 227, "Incircle", triangle, incircle ? 1 : 0},
        {30, 228, "Circumcircle", triangle, circumcircle ? 1 : 0},
        {31, 229, "Histogram", any(PenNodeType::DataGraph), 0},
        {32, 224, "Combine Table", CanCombineTable(), 0},
    };
    for (const Optional& item : optional) {
        menu.RemoveItem(item.id);
        if (item.shown)
            menu.AddItem(item.id, Text(item.key, item.text), 0, item.checked, 1);
    }
    // Lay out at the point to learn the size, then place it on the screen.
    menu.Show(x, y);
    const int w = menu.GetRect().Width(), h = menu.GetRect().Height();
    const int sw = GetScreenWidth(), sh = GetScreenHeight();
    // The menu is centred on x and placed 5 pixels below y. With x=20 and w=200, 20-100 is below
    // 0, so left becomes 10. With x=1900, w=200 and sw=1920, 2000 is past the edge, so left
    // becomes 1710. With y=1000, h=300 and sh=1080, the menu goes above the point: top = 680.
    int left = x - w / 2, top = y + 5;
    if (x - w / 2 < 0)
        left = 10;
    else if (x + w / 2 > sw)
        left = sw - w - 10;
    if (y + h > sh)
        top = y - h - 20;
    menu.Show(left, top);
    Redraw();
}

void CTessaroDlg::ShowObjectSubmenu(int itemId)
{
    if (!m_objectMenu)
        return;
    // The submenu is made through the main menu and gets its own tag, so OnObjectMenu can tell its
    // items apart from the main menu's.
    m_objectMenu->CreateSubMenu(m_objectSubmenu);
    CVirMenu& sub = *m_objectSubmenu;
    sub.SetMenuTag(kObjectSubmenuTag);
    for (const SubItem& item : kSubItems)
        if (item.parent == itemId)
            sub.AddItem(item.id, Text(item.key, item.text), 0, 0, 1);
    const MenuItem* parent = m_objectMenu->FindItem(itemId);
    // Nothing is shown if the parent item is not found or if no sub item names it as parent.
    if (!parent || sub.Items().empty())
        return;
    // The submenu opens at the parent item's right edge. If that would run past the screen, it
    // opens against the parent's left edge instead.
    sub.Show(parent->rect.right, parent->rect.top);
    const int w = sub.GetRect().Width();
    if (parent->rect.right + w > GetScreenWidth())
        sub.Show(parent->rect.left - w, parent->rect.top);
    Redraw();
}

void CTessaroDlg::HideObjectMenus()
{
    if (m_objectSubmenu)
        m_objectSubmenu->SetVisible(0);
    if (m_objectMenu)
        m_objectMenu->SetVisible(0);
}

bool CTessaroDlg::IsObjectMenuVisible() const
{
    return (m_objectMenu && m_objectMenu->IsVisible()) || (m_objectSubmenu && m_objectSubmenu->IsVisible());
}

void CTessaroDlg::PaintObjectMenus(QPainter& p)
{
    if (m_objectMenu)
        m_objectMenu->Paint(p);
    // The submenu is painted after the main menu so it lies on top, and only while the main menu
    // is visible.
    if (m_objectSubmenu && m_objectMenu && m_objectMenu->IsVisible())
        m_objectSubmenu->Paint(p);
}

// kind 0 is a press, kind 1 a move, and any other value a release. A true result means the menus
// took the pointer event. m_menuHasPointer marks a press made while a menu was open, so that
// press's moves and release are claimed even outside the menus.
bool CTessaroDlg::ObjectMenuPointer(int kind, int x, int y)
{
    if (!IsObjectMenuVisible()) {
        m_menuHasPointer = false;
        return false;
    }
    CVirMenu* sub = m_objectSubmenu && m_objectSubmenu->IsVisible() ? m_objectSubmenu.get() : nullptr;
    switch (kind) {
    case 0: {   // press: a press beside both menus closes them and goes no further
        m_menuHasPointer = true;
        // A press inside the visible submenu goes to the submenu alone. Otherwise the main menu is
        // asked, and a result of 0 closes both menus.
        if (sub && sub->GetRect().PtInRect(PointI(x, y)))
            return sub->OnLButtonDown(x, y), true;
        if (m_objectMenu->OnLButtonDown(x, y) == 0)
            HideObjectMenus();
        Redraw();
        return true;
    }
    case 1:   // move
        // The submenu is tried first, then the main menu. A drag that began with a press on the
        // menus is claimed even when neither menu answers.
        if (sub && sub->OnMouseMove(x, y))
            return true;
        return m_objectMenu->OnMouseMove(x, y) != 0 || m_menuHasPointer;
    default: {   // release
        // The flag is cleared before anything else, so the next press starts fresh. The release is
        // claimed only when its press was the menu's or when it lands in the submenu.
        const bool had = m_menuHasPointer;
        m_menuHasPointer = false;
        if (sub && sub->GetRect().PtInRect(PointI(x, y)))
            return sub->OnLButtonUp(x, y), true;
        m_objectMenu->OnLButtonUp(x, y);
        return had;
    }
    }
}

// ---- actions ----

void CTessaroDlg::OnObjectMenu(int menuTag, int itemId)
{
    // Submenu actions close both menus, act, redraw and record an undo step. An id that matches no
    // action returns before any of this.
    if (menuTag == kObjectSubmenuTag) {
        HideObjectMenus();
        switch (itemId) {
        case 40: FlipHorizontal(); break;
        case 41: FlipVertical(); break;
        case 42: MirrorHorizontal(); break;
        case 43: MirrorVertical(); break;
        case 44: BringToFront(); break;
        case 45: SendToBack(); break;
        case 46: BringForward(); break;
        case 47: SendBackward(); break;
        case 48: RotateSelected(45.0f); break;
        case 49: RotateSelected(90.0f); break;
        case 50: RotateSelected(180.0f); break;
        case 51: RotateSelected(270.0f); break;
        case 52: InsertCombination(); break;
        case 53: Ungroup(); break;
        default: return;
        }
        Redraw();
        // The menu's release never reaches the page's pointer-up: each action records its
        // own state.
        SaveUndoStep();
        return;
    }
    // Parent items open their submenu and leave the main menu showing.
    switch (itemId) {
    case 16: case 17: case 19: case 20: case 21:
        ShowObjectSubmenu(itemId);
        return;
    default:
        break;
    }
    HideObjectMenus();
    switch (itemId) {
    case 10: Copy(); break;
    case 11: Cut(); break;
    case 12:
        // While the text editor is open, Paste goes into its text rather than onto the page.
        if (m_editor && m_editor->IsVisible())
            m_editor->Paste();
        else
            Paste();
        break;
    case 13: CloneSelectedOffset(); break;
    case 14: {
        // The check mark set in ShowNodeMenu decides the direction: checked means unlock, and
        // unchecked or missing means lock.
        const MenuItem* lock = m_objectMenu ? m_objectMenu->FindItem(14) : nullptr;
        SetLockSelected(lock && lock->checked ? 0 : 1);
        break;
    }
    case 15: DeleteSelected(); break;
    case 22: SetDragCopy(GetDragCopy() ? 0 : 1); break;
    case 23: ShowLinkDialog(); break;
    case 24: ShowAnimationDialog(); break;
    case 25: CalculateFormula(); break;
    case 26: ShowStrokeDialog(); break;
    case 27: PhoneticizeText(); break;
    case 28: ShowCurveDialog(); break;
    case 29: ToggleIncircle(); break;
    case 30: ToggleCircumcircle(); break;
    case 31: ShowChartOfSelection(); break;
    case 32: CombineTable(); break;
    default: break;
    }
    Redraw();
    SaveUndoStep();
}

void CTessaroDlg::ShowLinkDialog()
{
    HideObjectMenus();
    PageNode* page = GetCurrentPage();
    if (!page)
        return;
    // The dialog acts only through this callback, so the result of RunModal is not used.
    CLinkSettingDlg dlg([this](const QString& pageLink, const QString& objectLink) { SetLinkSounds(pageLink, objectLink); },
                        this);
    dlg.SetPaths(page->GetLinkSound(), page->GetSelectedLinkSound());
    RunModal(dlg);
}

void CTessaroDlg::ShowAnimationDialog()
{
    HideObjectMenus();
    PageNode* page = GetCurrentPage();
    if (!page)
        return;
    CAnimationSettingDlg dlg([this](int effect) { SetPageTransitionEffect(effect); },
                             [this](int animation) { AddAnimationEffect(animation); }, this);
    dlg.SetValue(page->GetTransitionEffect(), 0);
    RunModal(dlg);
}

// XOR flips the bit on each triangle by itself. Flags 1 and 0 with bit 1 become 0 and 1, so a
// mixed selection stays mixed. The undo step and the modified mark come only when a triangle
// changed, but a redraw happens in every case.
void CTessaroDlg::ToggleTriangleFlag(int bit)
{
    bool changed = false;
    for (PenNode* n : Selected(GetCurrentPage()))
        if (IsTriangle(n) && !n->GetLock()) {
            n->SetFigureFlags(n->GetFigureFlags() ^ bit);
            n->Touch();
            changed = true;
        }
    if (changed) {
        SaveUndoState();
        SetModified(1);
    }
    Redraw();
}

void CTessaroDlg::ToggleIncircle()
{
    ToggleTriangleFlag(1);
}

void CTessaroDlg::ToggleCircumcircle()
{
    ToggleTriangleFlag(2);
}

void CTessaroDlg::ShowChartOfSelection()
{
    const IDataGraph* chart = nullptr;
    // The first selected chart that has data is used. Without one, the dialog opens with no
    // source.
    for (PenNode* n : Selected(GetCurrentPage()))
        if (auto* c = dynamic_cast<PenNode_DataGraph*>(n); c && c->HasData()) {
            chart = c;
            break;
        }
    ShowChartDialog(chart ? &chart->GetData() : nullptr);
}

void CTessaroDlg::ShowTableDialog()
{
    CTableSettingDlg dlg([this](const QString& caption, int rows, int cols) {
        InsertTable(caption, rows, cols);
        SaveUndoState();
        SetModified(1);
        Redraw();
    }, this);
    RunModal(dlg);
}

void CTessaroDlg::ShowChartDialog(const DataTable* source)
{
    // The dialog keeps its own copy: the chart may change under it.
    std::unique_ptr<DataTable> copy = source ? source->Clone() : nullptr;
    // The dialog is declared after copy, so it is destroyed first and the pointer it holds stays
    // valid for its whole life.
    CChartSettingDlg dlg(copy.get(), [this](const DataTable& table) { ApplyChartSettings(table); }, this);
    RunModal(dlg);
}

void CTessaroDlg::ApplyChartSettings(const DataTable& table)
{
    // A locked chart keeps its data: the table makes a chart of its own.
    for (PenNode* n : Selected(GetCurrentPage()))
        if (auto* chart = dynamic_cast<PenNode_DataGraph*>(n); chart && !chart->GetLock()) {
            chart->SetData(table);
            SaveUndoState();
            SetModified(1);
            Redraw();
            return;
        }
    InsertDataGraph(&table);
    SaveUndoState();
    SetModified(1);
    Redraw();
}

void CTessaroDlg::EditTableCell(int x, int y, int w, int h)
{
    // The tapped table is the top-most selected one whose selected cell lies under the
    // cell's middle. A cell still marked in another table would take this cell's text at
    // the commit: only the tapped one stays marked.
    PenNode_Table* tapped = nullptr;
    if (PageNode* page = GetCurrentPage()) {
        // The middle is summed in 64 bits and clamped, so a cell near the int limit cannot
        // overflow.
        const int cx = ClampToInt(int64_t(x) + w / 2), cy = ClampToInt(int64_t(y) + h / 2);
        ObjectList& objects = page->Objects();
        for (auto it = objects.rbegin(); it != objects.rend() && !tapped; ++it) {
            auto* table = dynamic_cast<PenNode_Table*>(it->get());
            if (!table || table->GetState() != StateSelected)
                continue;
            const int n = PenNode_Table::CellIndexOfCode(table->HitTestHandle(cx, cy));
            // The handle code is checked against the cell count before the cell is indexed.
            if (n >= 0 && size_t(n) < table->Cells().size() && table->Cells()[size_t(n)]->selected)
                tapped = table;
        }
        for (const auto& object : objects)
            if (auto* table = dynamic_cast<PenNode_Table*>(object.get()); table && table != tapped && table->GetSelectedCell())
                table->ClearCellSelection();
    }
    ShowFontDialog();
    // The editor commits into the tapped cell while the selection tool stays.
    FileNode::SetTool(ToolId::Select);
    SetFontSize(11.0f);
    BeginTextInput(x + 2, y + 2);
    // Without a tapped table, the editor keeps its default colour and starts empty.
    if (!tapped)
        return;
    // A cell's text is drawn in its table's colour: the editor shows it so. It opens with
    // the cell's text, which a commit would otherwise replace by nothing.
    m_editor->SetTextColor(tapped->GetColor());
    if (const PenNode_Table::Cell* cell = tapped->GetSelectedCell())
        m_editor->SetText(cell->text);
}

// ---- a table from a rectangle crossed by lines ----

bool CTessaroDlg::CanCombineTable()
{
    int rectangles = 0, lines = 0;
    // One locked rectangle or line anywhere in the selection blocks the table. Two rectangles, or
    // a rectangle with no line, also give false.
    for (PenNode* n : Selected(GetCurrentPage())) {
        // The table takes the place of the rectangle and its lines: locked ones stay.
        if ((IsRectangleShape(n) || IsLineShape(n)) && n->GetLock())
            return false;
        if (IsRectangleShape(n))
            ++rectangles;
        else if (IsLineShape(n))
            ++lines;
    }
    return rectangles == 1 && lines >= 1;
}

bool CTessaroDlg::CombineTable()
{
    PageNode* page = GetCurrentPage();
    if (!page || CountSelected() == 0 || !CanCombineTable())
        return false;
    RectXYWH rb;
    std::vector<std::pair<QPointF, QPointF>> lines;
    for (PenNode* n : Selected(page)) {
        if (IsRectangleShape(n)) {
            // There is exactly one rectangle here, so rb ends up as its bounds.
            n->GetTransformedBounds(rb);
        } else if (IsLineShape(n)) {
            PointI a, b;
            n->GetTransformedPoint(a, 0);
            n->GetTransformedPoint(b, n->GetPointCount() - 1);
            lines.emplace_back(QPointF(a.x, a.y), QPointF(b.x, b.y));
        }
    }
    // right and bottom are summed in doubles, so X+Width cannot overflow an int.
    const double left = rb.X, top = rb.Y, right = double(rb.X) + rb.Width, bottom = double(rb.Y) + rb.Height;
    std::vector<double> rowsAt, colsAt;
    for (const auto& [a, b] : lines) {
        const QPointF mid = (a + b) / 2;
        // Lines whose midpoint lies outside the half-open rectangle are ignored.
        if (mid.x() < left || mid.x() >= right || mid.y() < top || mid.y() >= bottom)
            continue;
        const double dx = std::abs(a.x() - b.x()), dy = std::abs(a.y() - b.y());
        const double length = std::hypot(dx, dy);
        // Ratios in doubles; a line of no length divides nothing.
        if (length == 0.0)
            continue;
        if (dx < 0.3 * dy && length > (bottom - top) / 2)
            colsAt.push_back((a.x() + b.x()) / 2);
        else if (dy < 0.3 * dx && length > (right - left) / 2)
            rowsAt.push_back((a.y() + b.y()) / 2);
    }
    std::sort(rowsAt.begin(), rowsAt.end());
    std::sort(colsAt.begin(), colsAt.end());

    auto table = std::make_unique<PenNode_Table>();
    // n dividers give n+1 rows or columns, which matches the n+1 sizes that the sizes lambda
    // returns.
    table->SetRowsCols(int(rowsAt.size()) + 1, int(colsAt.size()) + 1);
    table->SetTitle(QStringLiteral("Table"));
    table->SetColor(GetPenColor());
    table->SetBounds(RectLTRB(rb.X, rb.Y, int(right), int(bottom)));
    // Gives the truncated gaps from first through each sorted divider to last. With top 0, bottom
    // 100 and one divider at 50, the heights start at 35 and come out as 15 and 50. Equal dividers
    // give a size of 0.
    auto sizes = [](const std::vector<double>& at, double first, double last) {
        std::vector<int> out;
        double previous = first;
        for (double v : at) {
            out.push_back(int(std::abs(v - previous)));
            previous = v;
        }
        out.push_back(int(std::abs(last - previous)));
        return out;
    };
    const std::vector<int> heights = sizes(rowsAt, top + 35, bottom);
    const std::vector<int> widths = sizes(colsAt, left + 15, right);
    for (size_t i = 0; i < heights.size(); ++i)
        table->SetRowHeight(int(i), heights[i]);
    for (size_t j = 0; j < widths.size(); ++j)
        table->SetColumnWidth(int(j), widths[j]);
    // The table is marked selected before it is added, and the rest of the selection outside the
    // rectangle and lines is unmarked. DeleteSelected therefore removes only the rectangle and
    // lines. The table is added after the delete, so it does not go with them.
    table->SetState(StateSelected);
    // Only the rectangle and the lines go; anything else selected stays.
    for (PenNode* n : Selected(page))
        if (!IsRectangleShape(n) && !IsLineShape(n))
            n->SetState(StateNormal);
    DeleteSelected();
    AddObjectToPage(std::move(table));
    SetTool(ToolId::Select);
    SaveUndoState();
    SetModified(1);
    Redraw();
    return true;
}
