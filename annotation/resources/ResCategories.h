#pragma once
// The seven resource categories: pages of the document, web shortcuts, pictures, text
// lines, custom selections, figure sets and tool programs.

#include "PenNode.h"
#include "ResStrip.h"
#include "ResThumbnails.h"

#include <QCache>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class PageNode;

enum ResCategory {
    Res_PageIndex = 0,
    Res_Net = 1,
    Res_Image = 2,
    Res_Text = 3,
    Res_Custom = 4,
    Res_VirtualClass = 5,
    Res_Tools = 6,
};

// Where the library lives: the per-user copy of the program folder's "ResLib".
QString ResLibFolder();
// Overrides the library folder (tests); empty restores the per-user copy.
void SetResLibFolderForTests(const QString& folder);
// Copies the program folder's starter library to the per-user folder when that has none.
// Never overwrites. False when no library could be made.
bool EnsureUserResLib();

// Type 0: thumbnails of the document's pages.
class CPageIndex : public CBaseRes {
public:
    void DrawItems(QPainter& dc) override;
    void DrawItem(QPainter& dc, int index) override;
    bool OnLButtonDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    void Load() override;
    void DeleteItem(int index) override;
    int GetCount() const override { return int(m_pages.size()); }

    void MovePage(int from, int to);
    void DropSelection(PageNode* source);
    // The cached picture of a page, drawn again only when the page has changed.
    const QImage& Thumbnail(PageNode* page);
    int ThumbnailsDrawn() const { return m_drawn; }

protected:
    void RemoveRecord(int index) override;

private:
    struct Thumb {
        uint64_t signature = 0;
        QImage picture;
    };
    std::vector<PageNode*> m_pages;
    QHash<const PageNode*, Thumb> m_thumbs;
    int m_drawn = 0;
};

// Categories whose items are strings (names or paths).
class CStringRes : public CBaseRes {
public:
    int GetCount() const override { return int(m_items.size()); }
    const QStringList& Items() const { return m_items; }

protected:
    void RemoveRecord(int index) override { m_items.removeAt(index); }
    // Moves the file to the trash (deleting it where there is no trash).
    static bool RemoveFile(const QString& path);
    QString ItemFile(int index) const;
    QStringList m_items;
};

// Type 1: the ".url" web shortcuts of a folder, opened when pressed.
class CNetRes : public CStringRes {
public:
    CNetRes();
    void DrawItem(QPainter& dc, int index) override;
    bool OnLButtonDown(int x, int y) override;
    void Load() override;
    void DeleteItem(int index) override;
    void OpenItem(int index);
};

// Type 2: the pictures of a folder, dragged as kind 1 with their thumbnail; the picture
// itself is read where it is dropped.
class CImageRes : public CStringRes {
public:
    CImageRes();
    void DrawItem(QPainter& dc, int index) override;
    void Load() override;
    void BeginDrag() override;
    void DeleteItem(int index) override;
    PictureThumbnails& Thumbnails() { return m_thumbnails; }

private:
    // The box a picture's thumbnail fits in its cell.
    RectLTRB PictureBox() const;
    PictureThumbnails m_thumbnails;
    QString m_listed;   // the folder the thumbnails asked for are of
};

// Type 3: the lines of a text file, dragged as kind 2.
class CTextRes : public CStringRes {
public:
    CTextRes();
    void DrawItem(QPainter& dc, int index) override;
    void Load() override;
    void BeginDrag() override;
    void SetRect(const RectLTRB& strip) override;
    void ReadLines(const QString& path);
};

// Type 5: a figure set, one ".dat" file of figures, dragged as kind 3.
class CVirtualClass : public CBaseRes {
public:
    CVirtualClass();
    void DrawItem(QPainter& dc, int index) override;
    void Load() override;
    void BeginDrag() override;
    void DeleteItem(int index) override;
    int GetCount() const override { return int(m_figures.size()); }

    bool SaveFile();
    void AddSelection(PageNode* page);
    const std::vector<std::unique_ptr<PenNode>>& Figures() const { return m_figures; }
    // The set file as read: ".dat" appended when missing.
    const QString& SetFile() const { return m_file; }
    bool WasReadInPart() const { return m_partial; }

protected:
    void RemoveRecord(int index) override { m_figures.erase(m_figures.begin() + index); }

private:
    std::vector<std::unique_ptr<PenNode>> m_figures;
    QString m_file;
    bool m_partial = false;
};

// Type 4: a folder of saved selections, pictures and other files, dragged as kind 4.
class CCustomRes : public CStringRes {
public:
    CCustomRes();
    void DrawItem(QPainter& dc, int index) override;
    void Load() override;
    void BeginDrag() override;
    void DeleteItem(int index) override;

    QString SaveNode(const PenNode* figure);
    void AddSelection(PageNode* page);
    // The picture of one item: its figure, its picture's thumbnail (a blank card while that
    // is decoded), or its icon and name. Files are read when the folder is listed, not at
    // each paint: which are pictures is judged then, and a figure or an icon is drawn once.
    QImage RenderItem(const RectLTRB& cell, const QString& path);
    PictureThumbnails& Thumbnails() { return m_thumbnails; }

private:
    PictureThumbnails m_thumbnails;
    QSet<QString> m_pictures;
    // Figures' and icons' cards, by cell size and path, until the next listing.
    QCache<QString, QImage> m_cards;
};

// Type 6: the programs and shortcuts of the tools folder, started when pressed.
class CAuxiliaryTools : public CStringRes {
public:
    CAuxiliaryTools();
    void DrawItem(QPainter& dc, int index) override;
    bool OnLButtonDown(int x, int y) override;
    void Load() override;
    void DeleteItem(int index) override;
    void LaunchItem(int index);
    // The program an item starts: an executable of the folder or a shortcut's target.
    QString ProgramOf(int index) const;
};

// The selected objects of a page as one figure: a clone, or a combination of clones, in
// normal state and moved so its bounds start at (0, 0). Null when nothing is selected.
std::unique_ptr<PenNode> MakeSelectionFigure(PageNode* page);
// A figure drawn on white at its own size.
QImage RenderFigure(const PenNode& figure);
