// Text typed on the page and the stroke-order run: the editor's opening and commit, the
// edit of a text object, and the steps of the selected stroke-order objects.
#include "TessaroDlg.h"

#include "PageNode.h"
#include "PenNodeText.h"
#include "VirEdit.h"

#include <algorithm>

bool CTessaroDlg::HasSelectedText()
{
    const PageNode* page = GetCurrentPage();
    if (!page)
        return false;
    for (const auto& object : page->Objects())
        if (object->GetType() == ToolId::Text && object->GetState() == StateSelected)
            return true;
    return false;
}

bool CTessaroDlg::IsTextBeingTyped() const
{
    return m_editor && m_editor->IsVisible();
}

void CTessaroDlg::BeginTextInput(int x, int y)
{
    if (!m_editor)
        m_editor = std::make_unique<CVirEdit>(this, this);
    m_editor->SetText(QString());
    m_editor->SetPosition(x, y);
    m_editor->Show(1);
    m_editor->SetTextColor(GetPenColor());
    m_editor->SetFont(GetTextFont().toQFont());
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setFocus();
    SetHandwritingMode(1);
    Redraw();
}

void CTessaroDlg::CommitTextInput()
{
    // The font popup belongs to text being entered or to a selected text object.
    if (m_fontDlg && m_fontDlg->isVisible() && GetTool() != ToolId::Text && !HasSelectedText())
        m_fontDlg->hide();
    if (!m_editor || !m_editor->IsVisible())
        return;
    // Committed text keeps the colour it was typed in, whatever the pen took meanwhile.
    if (GetTool() == ToolId::Text) {
        m_editor->Show(0);
        if (m_editedText)
            PutBackEditedText();
        else if (!m_editor->GetText().isEmpty())
            InsertText(m_editor->GetText(), m_editor->GetOrigin(), m_editor->GetTextColor());
        SetHandwritingMode(0);
        Redraw();
    } else if (GetTool() == ToolId::Select && m_editedText) {
        // An edit left by choosing Select keeps what was typed, as the text tool would.
        m_editor->Show(0);
        PutBackEditedText();
        m_editor->SetText(QString());
        SetHandwritingMode(0);
        Redraw();
    } else if (GetTool() == ToolId::Select) {
        bool taken = false;
        if (PageNode* page = GetCurrentPage())
            for (const auto& object : page->Objects())
                if (auto* table = dynamic_cast<ITableCells*>(object.get()))
                    if ((taken = table->SetSelectedCellText(m_editor->GetText())))
                        break;
        m_editor->Show(0);
        // Text typed before the select tool was chosen, with no cell to take it, stays on
        // the page instead of being lost.
        if (!taken && !m_editor->GetText().isEmpty())
            InsertText(m_editor->GetText(), m_editor->GetOrigin(), m_editor->GetTextColor());
        m_editor->SetText(QString());
        SetHandwritingMode(0);
        Redraw();
    }
    // A cell's text, an emptied or a restored text are no inserts: the entry's end is a
    // state of its own.
    SaveUndoStep();
}

void CTessaroDlg::EndTextEntry()
{
    CommitTextInput();
    if (!m_editor || !m_editor->IsVisible())
        return;
    m_editor->Show(0);
    if (m_editedText)
        PutBackEditedText();
    else if (!m_editor->GetText().isEmpty())
        InsertText(m_editor->GetText(), m_editor->GetOrigin(), m_editor->GetTextColor());
    m_editor->SetText(QString());
    SetHandwritingMode(0);
    Redraw();
    SaveUndoState();
}

void CTessaroDlg::ContinueAfterEntryTap(int tool, int x, int y)
{
    if (tool == ToolId::Text) {
        BeginTextInput(x, y);
        return;
    }
    PageNode* page = GetCurrentPage();
    if (tool != ToolId::Select || !page || CountSelected() == 0)
        return;
    // The press and the release of a tap at once: a cell opens its editor, a handle does
    // what its click does, and no drag is left pending.
    if (page->HitTestSelected(x, y, 1) != 0)
        page->ClearHandleStates();
    Redraw();
}

void CTessaroDlg::PutBackEditedText()
{
    std::unique_ptr<PenNode> object = std::move(m_editedText);
    m_editedText.reset();
    const FontSpec entryFont = GetTextFont();
    SetTextFont(m_fontBeforeEdit);
    PageNode* page = GetCurrentPage();
    if (!object || !page)
        return;
    // Only the words change, and the font when one was chosen during the edit: colour,
    // turn, place, link, lock and identity are the object's own and stay.
    if (auto* text = dynamic_cast<PenNode_Text*>(object.get())) {
        QString words = m_editor ? m_editor->GetText() : QString();
        if (words.isEmpty()) {
            // Emptied: the text goes, as an empty entry makes none.
            SetModified(1);
            return;
        }
        if (words != text->GetText())
            text->SetProperty(10, {&words});
        if (!text->GetFont() || !(*text->GetFont() == entryFont)) {
            FontSpec font = entryFont;
            text->SetProperty(11, {&font});
        }
    }
    if (!AddObjectToPage(std::move(object)))
        return;
    // Back in its layer: the objects above it still cover it.
    ObjectList& objects = page->Objects();
    const int at = std::clamp(m_editedTextIndex, 0, int(objects.size()) - 1);
    std::rotate(objects.begin() + at, objects.end() - 1, objects.end());
}

void CTessaroDlg::EditTextObject(int x, int y)
{
    PageNode* page = GetCurrentPage();
    if (!page || CountSelected() == 0)
        return;
    PenNode_Text* target = nullptr;
    RectXYWH bounds;
    for (const auto& object : page->Objects()) {
        // Plain texts only: a pinyin text keeps the picture made from its words. A locked
        // text keeps its words as it keeps its place.
        auto* text = object->GetType() == ToolId::Text ? dynamic_cast<PenNode_Text*>(object.get()) : nullptr;
        if (!text || text->GetState() != 1 || text->GetLock())
            continue;
        text->GetTransformedBounds(bounds);
        if (bounds.Contains(x, y)) {
            target = text;
            break;
        }
    }
    if (!target)
        return;
    // An entry still open is the teacher's too: it ends before this one begins.
    if (m_editor && m_editor->IsVisible())
        EndTextEntry();
    ObjectList& objects = page->Objects();
    const auto it = std::find_if(objects.begin(), objects.end(),
                                 [target](const std::unique_ptr<PenNode>& n) { return n.get() == target; });
    if (it == objects.end())
        return;
    // The editor shows the text as it is: in its own font and colour, the font being the
    // entry's until the edit ends.
    m_fontBeforeEdit = GetTextFont();
    if (const FontSpec* font = target->GetFont())
        SetTextFont(*font);
    SetTool(ToolId::Text);
    BeginTextInput(bounds.X, bounds.Y);
    m_editor->SetTextColor(target->GetColor());
    m_editor->SetText(target->GetText());
    m_editedTextIndex = int(it - objects.begin());
    m_editedText = std::move(*it);
    objects.erase(it);
    activateWindow();
    Redraw();
}

void CTessaroDlg::StartStrokeOrder()
{
    PageNode* page = GetCurrentPage();
    if (!page)
        return;
    bool any = false;
    for (const auto& object : page->Objects())
        if (object->GetType() == ToolId::Stroke && object->GetState() == 1)
            if (auto* stroke = dynamic_cast<IStrokeObject*>(object.get())) {
                stroke->ResetStepping();
                any = true;
            }
    m_timers.SetTimer(kTimerStrokeOrder, 1000);
    // The empty grid shows at once; the first tick brings the first stroke.
    if (any)
        Redraw();
}

void CTessaroDlg::StepStrokeOrder()
{
    PageNode* page = GetCurrentPage();
    bool advanced = false;
    if (page)
        for (const auto& object : page->Objects())
            if (object->GetType() == ToolId::Stroke)
                if (auto* stroke = dynamic_cast<IStrokeObject*>(object.get()))
                    advanced = stroke->NextStroke() != -1 || advanced;
    if (advanced)
        Redraw();
    else
        m_timers.KillTimer(kTimerStrokeOrder);
}
