#pragma once
// The media player and document viewer windows of the main window. Until they exist the
// main window hands videos and documents to the desktop's own programs.

#include "types.h"

#include <QString>

class IMediaViewers {
public:
    virtual ~IMediaViewers() = default;
    // Shows the player over the rectangle's position and width and plays the file.
    virtual void PlayVideo(const QString& path, const RectLTRB& rect) = 0;
    // Lays the viewer over the rectangle and opens the document.
    virtual void OpenDocument(const QString& path, const RectLTRB& rect) = 0;
    virtual bool IsPlayerVisible() const = 0;
    virtual bool IsViewerVisible() const = 0;
    virtual void StopPlayer() = 0;
    virtual void CloseViewer() = 0;
    virtual void ShowPlayer(bool show) = 0;
    virtual void ShowViewer(bool show) = 0;
};
