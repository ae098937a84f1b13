// Stroke-order objects and pinyin on the page: the stroke dialog, its hand-over, the
// phoneticized text and the picture it is drawn from.

#include "TessaroDlg.h"

#include "PageNode.h"
#include "PenNodePhoneticize.h"
#include "PenNodeStroke.h"
#include "PenNodeType.h"
#include "PinyinAnnotator.h"
#include "StrokeSettingDlg.h"

namespace {

// Starts empty and is set only by SetStrokeDialogHook. While it is set, ShowStrokeDialog passes
// the dialog to it instead of running DoModal.
std::function<void(CStrokeSettingDlg&)>& StrokeDialogHook()
{
    static std::function<void(CStrokeSettingDlg&)> hook;
    return hook;
}

// Walks the page's objects in list order and returns the first that is selected, has the given
// type and casts to T. A null page or no match gives nullptr.
template <typename T>
T* FirstSelected(PageNode* page, int type)
{
    if (!page)
        return nullptr;
    for (const auto& node : page->Objects())
        if (node->GetState() == StateSelected && node->GetType() == type)
            if (auto* found = dynamic_cast<T*>(node.get()))
                return found;
    return nullptr;
}

} // namespace

void CTessaroDlg::SetStrokeDialogHook(std::function<void(CStrokeSettingDlg&)> hook)
{
    StrokeDialogHook() = std::move(hook);
}

void CTessaroDlg::RenderPhoneticText(std::unique_ptr<QImage>& out, const QString& text, int pinyinColor,
                                     int textColor, int lineHeight)
{
    CPinyinAnnotator annotator;
    annotator.SetText(text);
    annotator.Render(out, uint32_t(pinyinColor), uint32_t(textColor), lineHeight);
}

// Only the first selected stroke object takes the record. With none selected, nothing changes and
// no undo step is saved.
void CTessaroDlg::SetStrokeCharacter(const IStrokeOrder& record)
{
    auto* stroke = FirstSelected<PenNode_Stroke>(GetCurrentPage(), PenNodeType::Stroke);
    if (!stroke)
        return;
    stroke->SetCharacter(record);
    SaveUndoState();
    SetModified(1);
    Redraw();
}

void CTessaroDlg::ShowStrokeDialog()
{
    auto* stroke = FirstSelected<PenNode_Stroke>(GetCurrentPage(), PenNodeType::Stroke);
    // The dialog edits a clone, or a fresh CStrokeOrder when no stroke is selected. Its changes
    // reach the page only through the callback, which calls SetStrokeCharacter.
    std::unique_ptr<IStrokeOrder> record =
        stroke ? stroke->Record().Clone() : std::unique_ptr<IStrokeOrder>(std::make_unique<CStrokeOrder>());
    CStrokeSettingDlg dlg(std::move(record), [this](const IStrokeOrder& edited) { SetStrokeCharacter(edited); },
                          this);
    if (StrokeDialogHook())
        StrokeDialogHook()(dlg);
    else
        dlg.DoModal();
}

void CTessaroDlg::PhoneticizeText()
{
    PageNode* page = GetCurrentPage();
    if (!page)
        return;
    auto& objects = page->Objects();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if ((*it)->GetState() != StateSelected || (*it)->GetType() != PenNodeType::Text)
            continue;
        auto* text = dynamic_cast<PenNode_Text*>(it->get());
        if (!text)
            continue;
        // A text without an owner gets this window as owner before the pinyin object is built from
        // it.
        if (!text->GetOwner())
            text->SetOwner(this, 1);
        // Built before the erase, since erasing the unique_ptr destroys the text it is copied
        // from.
        auto phoneticized = std::make_unique<PenNode_Phoneticize>(*text);
        // The erase invalidates it, so the loop returns right after: only the first selected text
        // is converted.
        objects.erase(it);
        page->AddObject(std::move(phoneticized));
        SaveUndoState();
        SetModified(1);
        Redraw();
        return;
    }
}
