// Hand-overs from other programs (WM_COPYDATA) straight into a running main window: the
// first byte picks the kind (0 a formula, 1 a line or an arc, else that number), the rest
// is the payload. Whatever arrives is placed, drawn and, for a formula, calculated with
// every variable at 3; the answers must follow the rule of the hand-over.

#include "Clock.h"
#include "DialogResults.h"
#include "FigureKinds.h"
#include "Folders.h"
#include "PageNode.h"
#include "StartupServices.h"
#include "TessaroDlg.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libQt6Gui\nleak:libQt6Widgets\n";
}

namespace {

CTessaroDlg* Window()
{
    static CTessaroDlg* dlg = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_copydata";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        // A static, not a leaked pointer: it goes with the process's normal exit.
        static QTemporaryDir root;
        const QString r = root.path();
        for (const char* sub : {"docs", "tmp", "run", "prog", "state"})
            EnsurePrivateFolder(r + "/" + sub);
        SetDocumentsFolderForTests(r + "/docs");
        SetPrivateTempFolderForTests(r + "/tmp/");
        SetRuntimeFolderForTests(r + "/run");
        SetStateHomeForTests(r + "/state");
        SetProgramFolderForTests(r + "/prog");
        SetScreenSizeForTests(QSize(800, 600));
        CTessaroDlg::SetMessageBoxHook([](const QString&, int) { return IDCANCEL; });
        CTessaroDlg::SetSystemQuestionHook([](const QString&, const QString&) { return false; });
        CTessaroDlg::SetFileDialogHook([](const QString&, bool) { return QString(); });
        CTessaroDlg::SetButtonStateHook([] { return false; });
        CTessaroDlg::SetBoardKeySource({});
        CTessaroDlg::SetFormulaValuesHook([](const QStringList& names, QStringList& values) {
            for (const QString& n : names)
                values.append(n + QStringLiteral(":3"));
            return true;
        });
        RegisterFigureKinds();
        auto* w = new CTessaroDlg();
        w->SetCommandLine({});
        w->OnInitDialog();
        w->show();
        return w;
    }();
    return dlg;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTessaroDlg* dlg = Window();
    if (size < 1)
        return 0;
    const int32_t dwData = data[0] == 0 ? 101 : data[0] == 1 ? 100 : int32_t(data[0]);
    const QByteArray payload(reinterpret_cast<const char*>(data + 1), int(size - 1));
    // A handed document would be opened from a path the input makes up: only its reading
    // is fuzzed, and what it takes must be an absolute path.
    if (dwData == kDocumentHandOver) {
        const QString path = DecodeDocumentHandOver(payload);
        if (!path.isEmpty() && !path.startsWith('/'))
            __builtin_trap();
        return 0;
    }
    const int32_t answer = dlg->OnCopyData(dwData, payload);
    const int32_t expected = dwData == 101 && payload.isEmpty() ? 0 : 1;
    if (answer != expected)
        __builtin_trap();
    if (dwData == 101) {
        dlg->CalculateFormula();
        dlg->CalculateFormula();
    }
    if (PageNode* page = dlg->GetCurrentPage(); page && page->Objects().size() > 32)
        page->ClearObjects();
    return 0;
}
