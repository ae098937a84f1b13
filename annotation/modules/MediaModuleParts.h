#pragma once
// The parts of the media module, each on Qt Multimedia.

#include "FeatureModules.h"

IWaveDriver& QtSystemWaveDriver();
std::unique_ptr<IWebcamBackend> NewQtWebcamBackend();
std::unique_ptr<ISoundBackend> NewQtSoundBackend();
std::unique_ptr<IVideoPlayer> NewQtVideoPlayer(QWidget* parent, std::function<QString()> cannotPlay);
