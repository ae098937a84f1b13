/*
 * Gathers handwriting from a window and turns it into candidate characters. CInkCollector watches
 * the window through an event filter: a left press or touch begin starts a stroke, moves add
 * points, and a release ends it, dropping taps. An InkOverlay child paints the live stroke list
 * over the window. CHWRecognizer lists the tegaki models from their ".meta" files, opens one
 * through the handwriting module and owns the collector once Create succeeds. On Recognize it
 * scales every stroke into a square box and asks the opened model to classify them.
 */
#include "HWRecognizer.h"

#include "FeatureModules.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace {

// Side of the square coordinate box that strokes are scaled into before classification.
constexpr int kBox = 1000;
const char* const kInstalledModels = "/usr/share/tegaki/models/zinnia";

// Holds the test override of the models folder as a function-local static; empty means the
// installed folder is used.
QString& ModelFolder()
{
    static QString folder;
    return folder;
}

// Draws the collected ink over the window; never takes input.
class InkOverlay : public QWidget {
public:
    // Keeps a reference to the collector's own stroke list, so each update() paints the current
    // ink without copying it; the collector owns the overlay through a unique_ptr.
    InkOverlay(QWidget* parent, const std::vector<InkStroke>& strokes) : QWidget(parent), strokes_(strokes)
    {
        // Presses and moves pass through to the window, where the collector's filter picks them
        // up; the translucent background leaves the window visible under the ink.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 160), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const InkStroke& s : strokes_) {
            // A one-point stroke has no segment to draw, so it is shown as a dot.
            if (s.size() == 1)
                p.drawPoint(s.front());
            for (size_t i = 1; i < s.size(); ++i)
                p.drawLine(s[i - 1], s[i]);
        }
    }

private:
    const std::vector<InkStroke>& strokes_;
};

} // namespace

// ---- the collector ----

CInkCollector::CInkCollector(QWidget* window) : window_(window)
{
    if (!window)
        return;
    // Sized to cover the whole window; the overlay exists only when a window was given.
    overlay_ = std::make_unique<InkOverlay>(window, strokes_);
    overlay_->setGeometry(window->rect());
    window->installEventFilter(this);
}

CInkCollector::~CInkCollector()
{
    if (window_)
        window_->removeEventFilter(this);
}

// Turning off ends any stroke in progress, so later moves no longer extend it; turning on fits the
// overlay to the window again and raises it above its siblings.
void CInkCollector::SetEnabled(bool on)
{
    enabled_ = on;
    if (!on)
        drawing_ = false;
    if (overlay_) {
        overlay_->setVisible(on);
        if (on) {
            overlay_->setGeometry(window_ ? window_->rect() : QRect());
            overlay_->raise();
        }
    }
}

void CInkCollector::AddStroke(const InkStroke& stroke)
{
    if (!stroke.empty())
        strokes_.push_back(stroke);
    if (overlay_)
        overlay_->update();
}

void CInkCollector::DeleteStrokes()
{
    strokes_.clear();
    drawing_ = false;
    if (overlay_)
        overlay_->update();
}

void CInkCollector::Begin(QPointF p)
{
    // A disabled collector or mode 2 starts no stroke, and since drawing_ stays false the
    // following moves and release are ignored too.
    if (!CollectsInk())
        return;
    strokes_.push_back({p});
    drawing_ = true;
    if (overlay_) {
        // Fitted and raised again at each stroke, so the ink stays on top of the window's other
        // children.
        overlay_->setGeometry(window_->rect());
        overlay_->raise();
        overlay_->update();
    }
}

void CInkCollector::Extend(QPointF p)
{
    // Moves while no stroke is being drawn (hovering, or mode 2) are dropped.
    if (!drawing_ || strokes_.empty())
        return;
    strokes_.back().push_back(p);
    if (overlay_)
        overlay_->update();
}

void CInkCollector::End()
{
    if (drawing_ && !strokes_.empty()) {
        // A tap (pressing to place the caret, to end the entry or to open a new box) is
        // no stroke of a character: it would be read as a dot.
        const InkStroke& last = strokes_.back();
        // Example: points (100,100), (104,103) and (98,99) all lie within 5 of the first, under
        // 10, so the stroke is removed; one point 12 away keeps it. A one-point stroke is always a
        // tap.
        const QPointF first = last.front();
        const bool tap = std::all_of(last.begin(), last.end(), [&](QPointF p) {
            return std::hypot(p.x() - first.x(), p.y() - first.y()) < kTapDistance;
        });
        if (tap) {
            strokes_.pop_back();
            if (overlay_)
                overlay_->update();
        }
    }
    // Cleared whether or not the stroke was kept, so later moves add nothing until another press.
    drawing_ = false;
}

bool CInkCollector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            // Only the left button starts a stroke, but a release of any button ends one.
            if (m->button() == Qt::LeftButton)
                Begin(m->position());
            break;
        }
        case QEvent::MouseMove:
            Extend(static_cast<QMouseEvent*>(event)->position());
            break;
        case QEvent::MouseButtonRelease:
            End();
            break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            auto* t = static_cast<QTouchEvent*>(event);
            if (t->points().isEmpty())
                break;
            // Only the first touch point is followed; further fingers add no strokes.
            const QPointF p = t->points().front().position();
            if (event->type() == QEvent::TouchBegin)
                Begin(p);
            else
                Extend(p);
            // A TouchEnd first adds its final point through Extend, then closes the stroke.
            if (event->type() == QEvent::TouchEnd)
                End();
            break;
        }
        case QEvent::Resize:
            // Keeps the overlay covering the window as the window is resized.
            if (overlay_)
                overlay_->setGeometry(window_->rect());
            break;
        default:
            break;
        }
    }
    // The window still gets every event: its own tools go on working.
    return false;
}

// ---- the recogniser ----

CHWRecognizer::CHWRecognizer() = default;

CHWRecognizer::~CHWRecognizer()
{
    // The model is released before the collector, whose destructor removes its filter from the
    // window if the window still exists.
    context_.reset();
    collector_.reset();
    ready_ = 0;
}

void CHWRecognizer::SetModelFolderForTests(const QString& folder)
{
    ModelFolder() = folder;
}

std::vector<CHWRecognizer::Model> CHWRecognizer::InstalledModels()
{
    const QDir dir(ModelFolder().isEmpty() ? QString::fromLatin1(kInstalledModels) : ModelFolder());
    std::vector<Model> models;
    // Only ".meta" files are read, in case-insensitive name order, which decides which model
    // counts as the first one.
    for (const QString& meta : dir.entryList({QStringLiteral("*.meta")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        QFile f(dir.filePath(meta));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString name;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            // The last "name=" line wins; a line starting with '=' has no key and is skipped.
            if (eq > 0 && line.left(eq).trimmed() == "name")
                name = QString::fromUtf8(line.mid(eq + 1).trimmed());
        }
        // The model beside "x.meta" is "x.model", since chopped(5) removes ".meta"; a model with
        // no name or no such file is left out.
        const QString model = dir.filePath(meta.chopped(5) + QStringLiteral(".model"));
        if (!name.isEmpty() && QFile::exists(model))
            models.push_back({name, model});
    }
    return models;
}

bool CHWRecognizer::SetRecognizer(const Model& model)
{
    IHandwritingModule* module = HandwritingModule();
    std::unique_ptr<IHandwritingModel> context = module ? module->Open(model.path) : nullptr;
    // The current model stays open when the new one fails, because context_ is replaced only on
    // success.
    if (!context)
        return false;
    context_ = std::move(context);
    currentModel_ = model.name;
    return true;
}

int CHWRecognizer::Create(QWidget* window)
{
    if (!window)
        return 0;
    // The window is kept even when a later step fails.
    window_ = window;
    const std::vector<Model> models = InstalledModels();
    if (models.empty())
        return 0;
    const auto preferred = std::find_if(models.begin(), models.end(),
                                        [](const Model& m) { return m.name == QLatin1String(kDefaultModel); });
    // The default model is taken by name when installed, otherwise the first in sorted order.
    if (!SetRecognizer(preferred != models.end() ? *preferred : models.front()))
        return 0;
    // The collector is attached only after a model opened, and ready_ becomes 1 last, so IsReady
    // reports 1 only when both exist.
    collector_ = std::make_unique<CInkCollector>(window);
    collector_->SetEnabled(true);
    ready_ = 1;
    return 1;
}

void CHWRecognizer::SetMode(int mode)
{
    if (!collector_)
        return;
    // Disabled around the change so a stroke in progress ends rather than carrying into the new
    // mode; any mode other than 1 or 2 is stored as 0.
    collector_->SetEnabled(false);
    collector_->SetCollectionMode(mode == 1 || mode == 2 ? mode : 0);
    collector_->SetEnabled(true);
}

void CHWRecognizer::Clear()
{
    if (collector_)
        collector_->DeleteStrokes();
}

void CHWRecognizer::Recognize(QStringList& candidates)
{
    RecognizeInto(candidates);
}

bool CHWRecognizer::RecognizeInto(QStringList& candidates)
{
    if (!collector_ || !context_)
        return false;
    const std::vector<InkStroke>& strokes = collector_->Strokes();
    if (strokes.empty())
        return false;
    // The strokes' bounds, centred in the recogniser's square box at their own proportions.
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const InkStroke& s : strokes)
        for (const QPointF& p : s) {
            left = std::min(left, p.x());
            top = std::min(top, p.y());
            right = std::max(right, p.x());
            bottom = std::max(bottom, p.y());
        }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    // Example: points from (50,20) to (150,70) give side 100, scale 9, ox 50 and oy 275, so
    // (50,20) maps to (50,275) and (150,70) to (950,725), filling 90% of the box on the longer
    // side. The floor of 1.0 keeps a single point from dividing by zero: it maps to the centre
    // (500,500).
    const double side = std::max({bounds.width(), bounds.height(), 1.0});
    const double scale = kBox * 0.9 / side;
    const double ox = (kBox - bounds.width() * scale) / 2;
    const double oy = (kBox - bounds.height() * scale) / 2;
    std::vector<std::vector<QPoint>> points;
    points.reserve(strokes.size());
    for (const InkStroke& s : strokes) {
        std::vector<QPoint>& stroke = points.emplace_back();
        stroke.reserve(s.size());
        for (const QPointF& p : s)
            stroke.emplace_back(int(std::lround(ox + (p.x() - bounds.left()) * scale)),
                                int(std::lround(oy + (p.y() - bounds.top()) * scale)));
    }
    // With no alternates asked for, the call ends here, appending nothing while returning true.
    if (maxAlternates_ <= 0)
        return true;
    return context_->Classify(kBox, points, maxAlternates_, candidates);
}

void CHWRecognizer::SelectRecognizer(const QString& name)
{
    SelectRecognizerByName(name);
}

bool CHWRecognizer::SelectRecognizerByName(const QString& name)
{
    const std::vector<Model> models = InstalledModels();
    if (models.empty())
        return false;
    const Model* chosen = nullptr;
    // Keeps scanning after a match, so of several models with one name the last is chosen.
    for (const Model& m : models)
        if (m.name == name)
            chosen = &m;
    if (chosen)
        SetRecognizer(*chosen);
    // Returns false only when no model is installed at all.
    return true;
}

void CHWRecognizer::ListRecognizers(QStringList& names)
{
    // Appends in InstalledModels' file-name order to whatever the list already holds.
    for (const Model& m : InstalledModels())
        names.append(m.name);
}
