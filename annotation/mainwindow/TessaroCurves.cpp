// "Set MathsCurve": the settings of a function curve on the page, edited in their dialog.

#include "TessaroDlg.h"

#include "Express.h"
#include "Language.h"
#include "MathsCurveSettingDlg.h"
#include "PageNode.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeType.h"

namespace {

std::function<void(CMathsCurveSettingDlg&)>& CurveDialogHook()
{
    static std::function<void(CMathsCurveSettingDlg&)> hook;
    return hook;
}

// A function the curve cannot compute is refused where it is typed: it would draw nothing,
// or, read as far as its numbers go, a wrong curve. So is one that the curve, as large as
// it is, could compute at no X from XMin to XMax: it would show empty axes.
CMathsCurveSettingDlg::Refusal CheckCurveFunction(const PenNode_MathsCurve& curve, const QString& function,
                                                  const CMathsCurveSettingDlg::Values& v)
{
    const QString variable = QStringLiteral("X");
    const CExpress::Span unknown = CExpress::UnknownPart(function, variable);
    if (unknown.length > 0)
        return {GetLanguageText(358, QStringLiteral("\"%1\" is not understood here. Powers: pow[X,2]; products: 2*X."))
                    .arg(function.mid(unknown.start, unknown.length)),
                unknown.start, unknown.length};
    if (function.trimmed().isEmpty() || !CExpress().CheckSyntaxWith(function, variable))
        return {GetLanguageText(359, QStringLiteral("This function cannot be computed: check its brackets and calls.")),
                -1, 0};
    PenNode_MathsCurve probe(curve);
    probe.SetSettings({function, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
    if (!probe.CanCompute())
        return {GetLanguageText(360, QStringLiteral("This function cannot be computed for any X from XMin to XMax.")),
                -1, 0};
    return {};
}

PenNode_MathsCurve* SelectedCurve(PageNode* page)
{
    if (!page)
        return nullptr;
    for (const auto& node : page->Objects())
        if (node->GetState() == StateSelected && node->GetType() == PenNodeType::MathsCurve)
            if (auto* curve = dynamic_cast<PenNode_MathsCurve*>(node.get()))
                return curve;
    return nullptr;
}

} // namespace

void CTessaroDlg::SetCurveDialogHook(std::function<void(CMathsCurveSettingDlg&)> hook)
{
    CurveDialogHook() = std::move(hook);
}

void CTessaroDlg::ShowCurveDialog()
{
    PenNode_MathsCurve* curve = SelectedCurve(GetCurrentPage());
    if (!curve)
        return;
    const CurveSettings& s = curve->Settings();
    CMathsCurveSettingDlg dlg(
        s.expression, {s.xMin, s.xMax, s.xStep, s.xZero, s.yMin, s.yMax, s.yStep, s.yZero},
        [this](const QString& function, const CMathsCurveSettingDlg::Values& v) {
            ApplyToSelectedCurve(function, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        },
        this);
    dlg.SetFunctionCheck([curve](const QString& function, const CMathsCurveSettingDlg::Values& values) {
        return CheckCurveFunction(*curve, function, values);
    });
    if (CurveDialogHook())
        CurveDialogHook()(dlg);
    else
        dlg.exec();
}

void CTessaroDlg::ApplyToSelectedCurve(const QString& function, float xMin, float xMax, float xStep, float xZero,
                                       float yMin, float yMax, float yStep, float yZero)
{
    PenNode_MathsCurve* curve = SelectedCurve(GetCurrentPage());
    if (!curve)
        return;
    const CurveSettings settings{function, xMin, xMax, xStep, xZero, yMin, yMax, yStep, yZero};
    if (settings == curve->Settings())
        return;
    curve->SetSettings(settings);
    SaveUndoState();
    SetModified(1);
    Redraw();
}
