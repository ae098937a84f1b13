// Computing a formula on the page with values the user gives for its variables.

#include "TessaroDlg.h"

#include "FormulaDlg.h"
#include "Language.h"
#include "PageNode.h"
#include "PenNodeFormula.h"

namespace {

// A single function-local slot, empty until SetFormulaValuesHook fills it; it is returned by
// reference so assignment replaces it in place, and while it holds a callable CalculateFormula
// asks it for the values instead of opening the dialog.
std::function<bool(const QStringList&, QStringList&)>& FormulaValuesHook()
{
    static std::function<bool(const QStringList&, QStringList&)> hook;
    return hook;
}

// Objects are scanned in page order, and the first one that is selected and is a formula node
// wins; selected objects of other kinds are passed over, and a null page or no match gives null.
PenNode_Formula* SelectedFormula(PageNode* page)
{
    if (!page)
        return nullptr;
    for (const auto& node : page->Objects())
        if (node->GetState() == StateSelected)
            if (auto* formula = dynamic_cast<PenNode_Formula*>(node.get()))
                return formula;
    return nullptr;
}

} // namespace

void CTessaroDlg::SetFormulaValuesHook(std::function<bool(const QStringList&, QStringList&)> hook)
{
    FormulaValuesHook() = std::move(hook);
}

void CTessaroDlg::CalculateFormula()
{
    PenNode_Formula* formula = SelectedFormula(GetCurrentPage());
    if (!formula)
        return;
    // Mode 1 is set only after a successful Calculate below, so calling again on a computed
    // formula switches it back to mode 0 without asking for values, as its own undo step.
    if (formula->GetMode() == 1) {
        formula->SetMode(0);
        SaveUndoState();
        SetModified(1);
        Redraw();
        return;
    }
    QStringList names;
    formula->CollectVariables(names);
    QStringList values;
    // A formula without variables is computed at once, with an empty value list.
    if (!names.isEmpty()) {
        bool ok = false;
        // The hook returns false to abandon, just as a dialog that is not accepted does.
        if (FormulaValuesHook()) {
            ok = FormulaValuesHook()(names, values);
        } else {
            CFormulaDlg dlg(names, QStringLiteral("Formula"),
                            [](QWidget* w) { TranslateWindow(w, CFormulaDlg::kTemplateId); }, this);
            ok = dlg.exec() == QDialog::Accepted;
            values = dlg.GetValues();
        }
        // Closing the values dialog leaves the formula as it was.
        if (!ok)
            return;
    }
    formula->SetVariableValues(values);
    // A formula that cannot be computed stays without values.
    if (formula->Calculate())
        formula->SetMode(1);
    // Reached whether or not Calculate succeeded: the values given are kept either way, so the
    // step is always recorded and marked as a change.
    SaveUndoState();
    SetModified(1);
    Redraw();
}
