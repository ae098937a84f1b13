/*
 * Forwards printing to the print module, found once through FeatureModuleEntry; without the module
 * every print call returns false.
 */
#include "Printing.h"

#include "FeatureModule.h"

IPrintModule* PrintModule()
{
    using Entry = IPrintModule* (*)();
    // The static is set on the first call only, so a module that failed to load stays null.
    static IPrintModule* const module = [] {
        auto entry = reinterpret_cast<Entry>(FeatureModuleEntry(kPrintModuleFile, kPrintModuleEntry));
        return entry ? entry() : nullptr;
    }();
    return module;
}

bool PrintPictureOn(QPrinter& printer, const QImage& picture)
{
    IPrintModule* module = PrintModule();
    return module && module->PrintPictureOn(printer, picture);
}

bool PrintOnDefaultPrinter(const QImage& picture)
{
    IPrintModule* module = PrintModule();
    return module && module->PrintOnDefaultPrinter(picture);
}
