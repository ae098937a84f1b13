// The handwriting module: zinnia recognisers of tegaki models.

#include "FeatureModules.h"

#include <QFile>

#include <zinnia.h>

namespace {

class ZinniaModel final : public IHandwritingModel {
public:
    explicit ZinniaModel(std::unique_ptr<zinnia::Recognizer> recognizer) : recognizer_(std::move(recognizer)) {}

    // Builds a zinnia character on a square box of the given side. Each stroke gets the next
    // stroke id in order, with its points added under that id, and the recognizer is then asked
    // for up to max results. Candidates are appended to what the list already holds; a null result
    // returns false and adds nothing.
    bool Classify(int box, const std::vector<std::vector<QPoint>>& strokes, int max, QStringList& candidates) override
    {
        std::unique_ptr<zinnia::Character> character(zinnia::Character::create());
        character->set_width(size_t(box));
        character->set_height(size_t(box));
        size_t id = 0;
        for (const std::vector<QPoint>& stroke : strokes) {
            for (const QPoint& p : stroke)
                character->add(id, p.x(), p.y());
            ++id;
        }
        std::unique_ptr<zinnia::Result> result(recognizer_->classify(*character, size_t(max)));
        if (!result)
            return false;
        for (size_t i = 0; i < result->size() && int(i) < max; ++i)
            candidates.append(QString::fromUtf8(result->value(i)));
        return true;
    }

private:
    std::unique_ptr<zinnia::Recognizer> recognizer_;
};

class ZinniaModule final : public IHandwritingModule {
public:
    std::unique_ptr<IHandwritingModel> Open(const QString& modelPath) override
    {
        std::unique_ptr<zinnia::Recognizer> recognizer(zinnia::Recognizer::create());
        // The model path is passed in the local file name encoding; a recognizer that cannot be
        // created or cannot open the model gives null.
        if (!recognizer || !recognizer->open(QFile::encodeName(modelPath).constData()))
            return nullptr;
        return std::make_unique<ZinniaModel>(std::move(recognizer));
    }
};

} // namespace

// C linkage and default visibility keep this name unmangled and exported, and the one static
// module is returned to every caller.
extern "C" __attribute__((visibility("default"))) IHandwritingModule* InkoraHandwritingModule()
{
    static ZinniaModule module;
    return &module;
}
