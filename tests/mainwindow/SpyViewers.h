#pragma once
// Stands in for the video player and the document viewer: records what reaches them.

#include "MediaViewers.h"

#include <QStringList>

class SpyViewers : public IMediaViewers {
public:
    void PlayVideo(const QString& path, const RectLTRB&) override { videos << path; }
    void OpenDocument(const QString& path, const RectLTRB&) override { documents << path; }
    bool IsPlayerVisible() const override { return false; }
    bool IsViewerVisible() const override { return false; }
    void StopPlayer() override {}
    void CloseViewer() override {}
    void ShowPlayer(bool) override {}
    void ShowViewer(bool) override {}
    // Videos and documents shown so far.
    int Shown() const { return int(videos.size() + documents.size()); }
    QStringList videos, documents;
};
