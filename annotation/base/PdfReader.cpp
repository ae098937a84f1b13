/*
 * Loads the PDF module once and forwards opening a file or in-memory bytes to it; each call gives
 * null while there is no module.
 */
#include "PdfReader.h"

#include "FeatureModule.h"

IPdfModule* PdfModule()
{
    using Entry = IPdfModule* (*)();
    // A function-local static, so the lookup runs on the first call only and a failed lookup stays
    // null for the rest of the run.
    static IPdfModule* const module = [] {
        auto entry = reinterpret_cast<Entry>(FeatureModuleEntry(kPdfModuleFile, kPdfModuleEntry));
        return entry ? entry() : nullptr;
    }();
    return module;
}

std::unique_ptr<IPdfDocument> OpenPdf(const QString& path)
{
    IPdfModule* module = PdfModule();
    return module ? module->Open(path) : nullptr;
}

std::unique_ptr<IPdfDocument> OpenPdfData(const QByteArray& pdf)
{
    IPdfModule* module = PdfModule();
    return module ? module->OpenData(pdf) : nullptr;
}
