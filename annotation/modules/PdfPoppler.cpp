// The PDF module: pages read and drawn by Poppler.

#include "PdfReader.h"

#include <poppler-qt6.h>

namespace {

// Every page query loads the Poppler page anew and releases it at the end of the call.
class PopplerDocument final : public IPdfDocument {
public:
    explicit PopplerDocument(std::unique_ptr<Poppler::Document> document) : document_(std::move(document))
    {
        document_->setRenderHint(Poppler::Document::Antialiasing, true);
        document_->setRenderHint(Poppler::Document::TextAntialiasing, true);
    }
    int PageCount() const override { return document_->numPages(); }
    QSizeF PageSize(int index) const override
    {
        std::unique_ptr<Poppler::Page> page = document_->page(index);
        // An index Poppler gives no page for yields an empty size rather than a dereference.
        return page ? page->pageSizeF() : QSizeF();
    }
    QImage Render(int index, double dpiX, double dpiY, int x, int y, int width, int height) const override
    {
        std::unique_ptr<Poppler::Page> page = document_->page(index);
        return page ? page->renderToImage(dpiX, dpiY, x, y, width, height) : QImage();
    }

private:
    std::unique_ptr<Poppler::Document> document_;
};

std::unique_ptr<IPdfDocument> Wrap(std::unique_ptr<Poppler::Document> document)
{
    // Returns null for a load that failed and for a password-locked document, so callers only ever
    // get readable documents.
    if (!document || document->isLocked())
        return nullptr;
    return std::make_unique<PopplerDocument>(std::move(document));
}

class PopplerModule final : public IPdfModule {
public:
    std::unique_ptr<IPdfDocument> Open(const QString& path) override { return Wrap(Poppler::Document::load(path)); }
    std::unique_ptr<IPdfDocument> OpenData(const QByteArray& pdf) override
    {
        return Wrap(Poppler::Document::loadFromData(pdf));
    }
    // Replaces Poppler's debug and error output with a function that drops it.
    void Quiet() override { Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant()); }
};

} // namespace

// Exported C entry point; the function-local static returns the same module pointer on every call.
extern "C" __attribute__((visibility("default"))) IPdfModule* InkoraPdfModule()
{
    static PopplerModule module;
    return &module;
}
