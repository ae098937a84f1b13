/*
 * Builds a fixture for export tests: ExportDoc is a FileNode that answers its own dialog and
 * progress calls from fields the test sets, FakeServices records each request to the outside
 * programs and writes scripted pictures, and ExportTest holds one of each. SetUp points the
 * private temp folder at a scratch folder, fixes the screen at 320 by 240 and installs the fake as
 * FileNode's export services before any export runs. TearDown resets those hooks along with the
 * whole-file space and picture budget a test may change. Tests set the answer fields on doc and
 * services, run an export, then read the recorded lists.
 */
#pragma once
// A document with scripted dialogs and a stand-in for the outside programs, at a small
// screen size, with its private folders in a scratch folder.

#include "ExportServices.h"
#include "FileNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include "Clock.h"
#include "Folders.h"
#include "WholeFile.h"
#include "testsupport.h"

#include <QColor>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

class ExportDoc : public FileNode {
public:
    ExportDoc()
    {
        Attach(this, this);
        CreateBackBuffer(QSize(320, 240));
    }

    // Notices go to messages; questions to questions, answered with replaceAnswer.
    int ShowMessage(const QString& text, int buttons) override
    {
        // Only a Yes/No button set counts as a question and gets replaceAnswer; any other set
        // counts as a notice and gets AnswerOk.
        if (buttons == ButtonsYesNo) {
            questions << text;
            return replaceAnswer;
        }
        messages << text;
        return AnswerOk;
    }
    bool AskExportFileName(const QString& proposed, const QString& filter, QString& chosen, int& entry) override
    {
        proposedExport = proposed;
        askedFilter = filter;
        // An empty exportName acts as a cancelled dialog: false is returned and chosen and entry
        // stay untouched, though the proposed name and filter are still recorded.
        if (exportName.isEmpty())
            return false;
        chosen = exportName;
        entry = exportEntry;
        return true;
    }
    QStringList AskObjectFiles(const QString& folder, const QString& filter) override
    {
        (void)folder;
        askedFilter = filter;
        return importFiles;
    }
    QString GetUserDefaultPath() override { return defaultFolder; }
    void ShowProgress(const QString& text, int done, int total) override
    {
        (void)done; (void)total;
        // Repeats of the last text are dropped, so the texts "A", "A", "B", "A" record A, B, A.
        if (progress.isEmpty() || progress.back() != text)
            progress << text;
        progressShown = true;
    }
    void HideProgress() override { progressShown = false; }

    QStringList messages;
    QStringList questions;
    int replaceAnswer = AnswerYes;
    QString proposedExport;
    QString askedFilter;
    QString exportName;
    int exportEntry = 0;
    QStringList importFiles;
    QString defaultFolder;
    QStringList progress;   // the texts shown, in order
    bool progressShown = false;
};

// Records what the document asks of the outside programs and answers as scripted.
class FakeServices : public IExportServices {
public:
    bool ExportPagesToPdf(const QString& pdfPath, int count, const std::function<QImage(int)>& picture) override
    {
        pdfPaths << pdfPath;
        for (int i = 0; i < count; ++i) {
            pdfImages << picture(i);
            pdfPictures << pdfImages.back().size();
        }
        return pdfResult;
    }
    QSize PdfPictureSize(QSize pageSize) const override
    {
        // A default QSize is invalid, so unless a test sets pdfPictureSize the page size comes
        // back unchanged.
        return pdfPictureSize.isValid() ? pdfPictureSize : pageSize;
    }
    bool IsWordDocumentOpen() override { return false; }
    bool IsExcelWorkbookOpen() override { return false; }
    int WordRunAddPictures(const QString& target, const QString& format, const QStringList& pictures) override
    {
        calls << "word " + target + " " + format;
        See(pictures);
        return 0;
    }
    int WordSaveNotes(const QString&) override { return 0; }
    int ExcelSaveNotes(const QString&, const QString&, const QString&) override { return 0; }
    int PowerPointSlidesToImages(const QString& presentation, const QString& prefix) override
    {
        calls << "slides " + presentation;
        // Writes slidesWritten pictures named prefix1.jpg, prefix2.jpg and so on, but returns
        // slidesReported, so a test can make the written and reported counts differ.
        for (int i = 0; i < slidesWritten; ++i)
            Picture(i).save(prefix + QString::number(i + 1) + ".jpg", "jpeg");
        return slidesReported;
    }
    int PowerPointFromPages(const QStringList& pictures, const QString& output, const QString& format) override
    {
        calls << "ppt " + output + " " + format;
        See(pictures);
        return 0;
    }
    int ConvertDocument(const QString& source, const QString& target) override
    {
        calls << "convert " + source;
        // Drops the last four characters, a name such as "out.jpg" with three pages giving
        // out.jpg, out(2).jpg and out(3).jpg; zero pages writes nothing and returns 1.
        const QString stem = target.left(target.size() - 4);
        for (int i = 0; i < convertedPages; ++i)
            Picture(i).save(i == 0 ? target : stem + "(" + QString::number(i + 1) + ").jpg", "jpeg");
        return convertedPages > 0 ? 0 : 1;
    }
    bool PrintPicture(const QImage& picture) override
    {
        printed << picture.size();
        printedPictures << picture;
        // The nth print succeeds while n is at most printsThatWork; setting it to 2 makes the
        // third and later prints fail.
        return printed.size() <= printsThatWork;
    }
    unsigned MailFile(const QString& path, const std::function<void(unsigned)>& failed) override
    {
        mailed << path;
        // The callback is kept so a test can call it after MailFile has returned, as a late
        // failure report.
        mailFailed = failed;
        return mailResult;
    }

    // The pictures handed to the office program, read while their files are there.
    void See(const QStringList& pictures)
    {
        seenPictures = pictures;
        seenImages.clear();
        for (const QString& picture : pictures)
            seenImages << QImage(picture);
    }

    // Picture i of a converted document: grey level 40 * (i + 1), so order can be read back.
    static QImage Picture(int i)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(40 * (i + 1), 40 * (i + 1), 40 * (i + 1)));
        return image;
    }

    QStringList pdfPaths;
    QList<QSize> pdfPictures;
    QList<QImage> pdfImages;
    QSize pdfPictureSize;   // the size asked for; invalid: the page's
    bool pdfResult = true;
    QStringList calls;
    QStringList seenPictures;
    QList<QImage> seenImages;
    int slidesWritten = 0;
    int slidesReported = 0;
    int convertedPages = 0;
    QList<QSize> printed;
    QList<QImage> printedPictures;
    int printsThatWork = 1000;
    QStringList mailed;
    unsigned mailResult = 0;
    std::function<void(unsigned)> mailFailed;
};

class ExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::scratchDir();
        QDir().mkpath(dir + "/tmp");
        // Owner-only access on the scratch temp folder.
        QFile::setPermissions(dir + "/tmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetPrivateTempFolderForTests(dir + "/tmp/");
        SetScreenSizeForTests(QSize(320, 240));
        FileNode::SetExportServices(&services);
        doc.defaultFolder = dir;
    }
    void TearDown() override
    {
        SetWholeFileSpaceForTests(-1);
        FileNode::SetPictureBudgetForTests(0);
        // Cleared before services is destroyed with the fixture, so no later code reaches a dead
        // object.
        FileNode::SetExportServices(nullptr);
        SetScreenSizeForTests(QSize());
        SetPrivateTempFolderForTests({});
    }
    void AddPages(int n)
    {
        for (int i = 0; i < n; ++i)
            doc.NewPage(Color(255, 250, 250, 255));
    }
    static std::unique_ptr<PenNode> Stroke(int type, Color c, float width, std::initializer_list<QPoint> points)
    {
        auto n = CreatePenNode(type);
        for (const QPoint& p : points)
            n->AddPointXY(p.x(), p.y(), 1, 0);
        n->SetColor(c);
        n->SetPenWidth(width);
        return n;
    }

    QString dir;
    FakeServices services;
    ExportDoc doc;
};
