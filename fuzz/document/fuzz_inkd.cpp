// Opens arbitrary bytes as a ".inkd" document. A file that reads must write back and draw;
// one that does not must leave the open document exactly as it was.

#include "DataStream.h"
#include "FileNode.h"
#include "Clock.h"
#include "Folders.h"
#include "FuzzSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace {

class FuzzDoc : public FileNode {
public:
    FuzzDoc() { Attach(this, this); }
    void GetPageSize(int& w, int& h) override
    {
        w = 64;
        h = 48;
    }
};

QString Setup()
{
    StartHeadlessGui();
    SetScreenSizeForTests(QSize(64, 48));
    return UseScratchTempFolder();
}

QByteArray Bytes(FileNode& doc)
{
    DataStream ds;
    doc.SaveToStream(ds);
    return ds.ToByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = Setup() + "/input.inkd";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    FuzzDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    const QByteArray before = Bytes(doc);
    if (!doc.LoadFile(path)) {
        if (Bytes(doc) != before)
            std::abort();
        return 0;
    }
    (void)Bytes(doc);
    QImage canvas(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        doc.SelectPage(i);
        QPainter p(&canvas);
        doc.RenderPage(p);
    }
    (void)CStepRecorder::PlanReplay(doc.Recorder().Steps());
    return 0;
}
