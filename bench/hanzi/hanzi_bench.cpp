// Recognising one handwritten character with the installed model, as the recognition
// timer does (recognise, then clear the ink); and phoneticizing 200 characters as the
// main window renders a phoneticized text (a new annotator on the program folder's table
// for every rendering).

#include "BenchMain.h"

#include "HWRecognizer.h"
#include "PinyinAnnotator.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A pen stroke through the corners, sampled every few pixels with a slight wobble, as a
// hand writes it.
InkStroke Written(std::initializer_list<QPointF> corners)
{
    InkStroke s;
    const std::vector<QPointF> c(corners);
    for (size_t k = 0; k + 1 < c.size(); ++k) {
        const QPointF from = c[k], to = c[k + 1];
        const int steps = std::max(8, int(std::hypot(to.x() - from.x(), to.y() - from.y()) / 5));
        for (int i = k ? 1 : 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            s.push_back(from + (to - from) * t + QPointF(std::sin(t * 9) * 2, std::cos(t * 7) * 2));
        }
    }
    return s;
}

// 十 (2 strokes), 口 (3) and 田 (5), in writing order.
const std::vector<InkStroke>& Character(int which)
{
    static const std::vector<InkStroke> ten = {Written({{100, 200}, {400, 200}}), Written({{250, 60}, {250, 360}})};
    static const std::vector<InkStroke> mouth = {Written({{120, 100}, {130, 330}}),
                                                 Written({{120, 100}, {380, 100}, {370, 330}}),
                                                 Written({{130, 320}, {370, 320}})};
    static const std::vector<InkStroke> field = {
        Written({{120, 100}, {130, 330}}), Written({{120, 100}, {380, 100}, {370, 330}}),
        Written({{125, 210}, {375, 210}}), Written({{250, 100}, {250, 320}}), Written({{130, 320}, {370, 320}})};
    return which == 0 ? ten : which == 1 ? mouth : field;
}

void BM_RecogniseWrittenCharacter(benchmark::State& state)
{
    if (CHWRecognizer::InstalledModels().empty()) {
        state.SkipWithError("no tegaki zinnia model installed");
        return;
    }
    QWidget window;
    window.resize(600, 400);
    CHWRecognizer recognizer;
    if (!recognizer.Create(&window)) {
        state.SkipWithError("the recogniser did not start");
        return;
    }
    recognizer.SetMaxAlternates(1);
    const std::vector<InkStroke>& strokes = Character(int(state.range(0)));
    QStringList candidates;
    for (auto _ : state) {
        for (const InkStroke& s : strokes)
            recognizer.Collector()->AddStroke(s);
        candidates.clear();
        recognizer.Recognize(candidates);
        recognizer.Clear();
        benchmark::DoNotOptimize(candidates);
    }
    state.SetLabel(candidates.isEmpty() ? std::string("no candidate") : candidates.front().toStdString());
}
BENCHMARK(BM_RecogniseWrittenCharacter)->ArgName("char")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Switching recognition on loads the model.
void BM_StartRecogniser(benchmark::State& state)
{
    if (CHWRecognizer::InstalledModels().empty()) {
        state.SkipWithError("no tegaki zinnia model installed");
        return;
    }
    QWidget window;
    for (auto _ : state) {
        CHWRecognizer recognizer;
        benchmark::DoNotOptimize(recognizer.Create(&window));
    }
}
BENCHMARK(BM_StartRecogniser)->Unit(benchmark::kMillisecond);

const QString kPoem = QStringLiteral(
    "春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。床前明月光，疑是地上霜。举头望明月，低头思故乡。"
    "白日依山尽，黄河入海流。欲穷千里目，更上一层楼。千山鸟飞绝，万径人踪灭。孤舟蓑笠翁，独钓寒江雪。"
    "锄禾日当午，汗滴禾下土。谁知盘中餐，粒粒皆辛苦。离离原上草，一岁一枯荣。野火烧不尽，春风吹又生。"
    "远芳侵古道，晴翠接荒城。又送王孙去，萋萋满别情。红豆生南国，春来发几枝。愿君多采撷，此物最相思。"
    "松下问童子，言师采药去。只在此山中，云深不知处。");

// 200 Chinese characters in lines of 20, with the punctuation between them; distinct
// characters are the first 200 of the CJK block, each a table scan of its own.
QString TwoHundredCharacters(bool distinct)
{
    QString text;
    int count = 0;
    for (int i = 0; count < 200; ++i) {
        const QChar c = distinct ? QChar(char16_t(0x4E00 + i)) : kPoem.at(i % kPoem.size());
        text.append(c);
        if (CPinyinAnnotator::IsChineseCharacter(QString(c)) && ++count % 20 == 0 && count < 200)
            text.append(QLatin1Char('\n'));
    }
    return text;
}

void BM_Phoneticize200Characters(benchmark::State& state)
{
    const QString text = TwoHundredCharacters(state.range(0) != 0);
    std::unique_ptr<QImage> image;
    for (auto _ : state) {
        CPinyinAnnotator annotator;
        annotator.SetText(text);
        annotator.Render(image, 0xFF0000FFu, 0xFF000000u, 40);
        benchmark::DoNotOptimize(image);
    }
    if (!image)
        state.SkipWithError("no picture: is MapTableHZ.dat in the program folder?");
    else
        state.SetLabel(std::to_string(image->width()) + "x" + std::to_string(image->height()));
}
BENCHMARK(BM_Phoneticize200Characters)->ArgName("distinct")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
