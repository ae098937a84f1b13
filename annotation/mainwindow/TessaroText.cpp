// Text typed on the page and the stroke-order run: the editor's opening and commit, the
// edit of a text object, and the steps of the selected stroke-order objects.
#include "TessaroDlg.h"

#include "PageNode.h"
#include "PenNodeText.h"
#include "VirEdit.h"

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
        if (!m_editor->GetText().isEmpty())
            InsertText(m_editor->GetText(), m_editor->GetOrigin(), m_editor->GetTextColor());
        m_editedText.reset();
        SetHandwritingMode(0);
        Redraw();
    } else if (GetTool() == ToolId::Select && m_editedText) {
        // An edit left by changing the tool: the text goes back as it was.
        if (PageNode* page = GetCurrentPage())
            page->AddObject(std::move(m_editedText));
        m_editedText.reset();
        m_editor->Show(0);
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
    if (m_editedText) {
        if (PageNode* page = GetCurrentPage())
            page->AddObject(std::move(m_editedText));
        m_editedText.reset();
    } else if (!m_editor->GetText().isEmpty()) {
        InsertText(m_editor->GetText(), m_editor->GetOrigin(), m_editor->GetTextColor());
    }
    m_editor->SetText(QString());
    SetHandwritingMode(0);
    Redraw();
    SaveUndoState();
}

void CTessaroDlg::EditTextObject(int x, int y)
{
    PageNode* page = GetCurrentPage();
    if (!page || CountSelected() == 0)
        return;
    ObjectList& objects = page->Objects();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        auto* text = dynamic_cast<PenNode_Text*>(it->get());
        if (!text || text->GetState() != 1)
            continue;
        RectXYWH bounds;
        text->GetTransformedBounds(bounds);
        if (!bounds.Contains(x, y))
            continue;
        SetTool(ToolId::Text);
        BeginTextInput(bounds.X, bounds.Y);
        m_editor->SetText(text->GetText());
        m_editedText = std::move(*it);
        objects.erase(it);
        activateWindow();
        Redraw();
        return;
    }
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
