// Figure sets and single saved selections of the resource library from arbitrary bytes:
// reading stops inside the data, what was read draws, and a set written back reads back
// whole with the same figures.

#include "FigureKinds.h"
#include "FuzzSupport.h"
#include "ResCategories.h"
#include "ResReaders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        StartHeadlessGui();
        UseScratchTempFolder();
        RegisterFigureKinds();
        return true;
    }();
    (void)ready;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<std::unique_ptr<PenNode>> figures;
    ReadFigureSet(bytes, figures);
    for (const auto& f : figures)
        RenderFigure(*f);
    if (!figures.empty()) {
        std::vector<std::unique_ptr<PenNode>> again;
        if (ReadFigureSet(WriteFigureSet(figures), again) != SetReadResult::Complete || again.size() != figures.size())
            std::abort();
    }
    if (std::unique_ptr<PenNode> one = ReadSingleFigure(bytes))
        RenderFigure(*one);
    return 0;
}
