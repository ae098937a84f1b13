#pragma once
// The document viewer window: a PDF shown page under page, or an office document shown as
// the PDF the office suite's converter makes of it (on a worker thread). It opens only the
// copy in "TempFiles", never hands the file to another program, and says when it cannot
// show it. Dragged by its body, resized freely at its lower right corner.

#include "ViewerWindow.h"

#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class IPdfDocument;

// The pages of a PDF one under the other at the view's width; a page is rendered when it
// comes into view and a few are kept.
class CPdfPagesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 10;

    explicit CPdfPagesView(QWidget* parent = nullptr);
    ~CPdfPagesView() override;

    // False when the file is no PDF that can be read (damaged, encrypted).
    bool Load(const QString& path);
    void Clear();
    int PageCount() const { return int(m_sizes.size()); }
    // The width pages are drawn at; the view's height follows.
    void SetPageWidth(int width);
    int PageWidth() const { return m_width; }
    // Page i (from 0) at the page width, null when it cannot be rendered.
    QImage RenderPage(int index);
    // Where page i lies in the view.
    QRect PageRect(int index) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::unique_ptr<IPdfDocument> m_document;
    std::vector<QSizeF> m_sizes;   // points
    std::map<int, QImage> m_cache;
    int m_width = 400;
};

class CFileContainer : public CViewerWindow {
    Q_OBJECT
public:
    static constexpr int kExit = 0;
    // Makes a PDF of an office document in the output folder and returns its path, empty on
    // failure. It runs on a worker thread.
    using Converter = std::function<QString(const QString& source, const QString& outputFolder)>;

    explicit CFileContainer(QWidget* parent);
    ~CFileContainer() override;

    void SetConverter(Converter converter) { m_converter = std::move(converter); }
    // Copies the file into "TempFiles" and shows the copy: "pdf" at once, office documents
    // once converted. Other extensions (compared exactly, lower case) show nothing.
    void OpenFile(const QString& path);
    void Close();
    void Layout(int x, int y, int width, int height);

    // 0 office document (converted), 1 PDF.
    int ViewerKind() const { return m_kind; }
    const QString& Notice() const { return m_notice; }
    bool IsConverting() const { return m_converting; }
    CPdfPagesView* PdfView() const { return m_pages; }
    QScrollArea* PdfArea() const { return m_area; }
    void OnButtonClick(int id) override;

signals:
    // A conversion ended (shown or failed); for tests and the program's own use.
    void conversionFinished(bool shown);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void ResizeBy(QPoint d) override;

private:
    void PlaceControls();
    bool ShowPdf(const QString& path);
    void SetNotice(const QString& text);
    void StartConversion(const QString& copy);

    Converter m_converter;
    QScrollArea* m_area = nullptr;
    CPdfPagesView* m_pages = nullptr;
    QString m_notice;
    int m_kind = 0;
    bool m_converting = false;
    int m_generation = 0;   // a later open or a close makes a running conversion's result stale
};
