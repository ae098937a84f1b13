// Walks over the children of the program's XML files by index, as the toolbar layout and
// the profiles are read: the cost per child must not grow with the number of children.

#include "XmlWrapper.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray FlatFile(int children)
{
    QByteArray xml = "<Root>";
    for (int i = 0; i < children; ++i)
        xml += "<Button tip=\"t\" id=\"" + QByteArray::number(i) + "\"/>";
    return xml + "</Root>";
}

void BM_WalkFlatChildren(benchmark::State& state)
{
    CXmlDocumentWrapper doc;
    doc.LoadBytes(FlatFile(int(state.range(0))));
    const CXmlNodeWrapper root = doc.AsNode();
    for (auto _ : state) {
        int ids = 0;
        for (int i = 0; i < root.NumNodes(); ++i)
            ids += root.GetNode(i).NumAttributes();
        benchmark::DoNotOptimize(ids);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalkFlatChildren)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Appending a child at the end of a long list, as adding a user does.
void BM_AppendAfterManyChildren(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CXmlDocumentWrapper doc;
        doc.LoadBytes(FlatFile(int(state.range(0))));
        CXmlNodeWrapper root = doc.AsNode();
        state.ResumeTiming();
        benchmark::DoNotOptimize(root.InsertNode(root.NumNodes(), QStringLiteral("User")).IsValid());
    }
}
BENCHMARK(BM_AppendAfterManyChildren)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
