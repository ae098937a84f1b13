#pragma once
// Handwriting recognition on the main window: an ink collector gathers (and shows) the
// mouse and touch strokes written on the window, and a zinnia recogniser (loaded on first use) of the chosen
// tegaki model turns them into candidate characters, best first.

#include "DocumentServices.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class IHandwritingModel;

using InkStroke = std::vector<QPointF>;

// Gathers strokes from a window's mouse and touch input and draws them over it until cleared.
class CInkCollector : public QObject {
public:
    explicit CInkCollector(QWidget* window);
    ~CInkCollector() override;

    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled_; }
    // 1 ink and gestures, 2 gestures only (no ink: gestures are not recognised here), else ink only.
    void SetCollectionMode(int mode) { mode_ = mode; }
    int GetCollectionMode() const { return mode_; }
    const std::vector<InkStroke>& Strokes() const { return strokes_; }
    void AddStroke(const InkStroke& stroke);
    // A stroke whose points all stay closer than this to its first one is a tap, not ink.
    static constexpr double kTapDistance = 10.0;
    void DeleteStrokes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Begin(QPointF p);
    void Extend(QPointF p);
    void End();
    bool CollectsInk() const { return enabled_ && mode_ != 2; }

    QPointer<QWidget> window_;
    std::unique_ptr<QWidget> overlay_;
    std::vector<InkStroke> strokes_;
    bool drawing_ = false;
    bool enabled_ = false;
    int mode_ = 0;
};

class CHWRecognizer : public IHWRecognizer {
public:
    struct Model {
        QString name;   // the ".meta" file's name
        QString path;   // the ".model" file beside it
    };

    CHWRecognizer();
    ~CHWRecognizer() override;

    int IsReady() const override { return ready_; }
    // Attaches the collector to the window and opens the default recogniser; 0 without a
    // window or without an installed model.
    int Create(QWidget* window) override;
    void SetMode(int mode) override;
    void Clear() override;
    void SetMaxAlternates(int count) override { maxAlternates_ = count; }
    // Appends at most the maximum alternates, best first; no strokes give none.
    void Recognize(QStringList& candidates) override;
    bool RecognizeInto(QStringList& candidates);
    // Takes the model of that name (the last one of several); an unknown name keeps the current one.
    void SelectRecognizer(const QString& name) override;
    bool SelectRecognizerByName(const QString& name);
    void ListRecognizers(QStringList& names) override;

    CInkCollector* Collector() const { return collector_.get(); }
    const QString& CurrentModel() const { return currentModel_; }

    // The installed tegaki zinnia models, sorted by file name.
    static std::vector<Model> InstalledModels();
    // Tests point at another models folder; empty restores the installed one.
    static void SetModelFolderForTests(const QString& folder);
    static constexpr const char* kDefaultModel = "Simplified Chinese";

private:
    bool SetRecognizer(const Model& model);

    std::unique_ptr<CInkCollector> collector_;
    std::unique_ptr<IHandwritingModel> context_;   // in the handwriting module
    QString currentModel_;
    QWidget* window_ = nullptr;
    int maxAlternates_ = 1;
    int ready_ = 0;
};
