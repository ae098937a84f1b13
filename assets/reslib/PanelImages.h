#pragma once
// The resource panel's pictures under "UI/Icon", with the size each is drawn at. The
// resource library's generator draws exactly these; the asset test checks them.

struct PanelImage {
    const char* name;
    int width;
    int height;
};

inline constexpr PanelImage kPanelImages[] = {
    // The band: its height is the panel's; 40-pixel ends kept unscaled.
    {"ResIndexDlg.png", 400, 170},
    {"SelectedResLabel.png", 40, 27},
    {"NormalResLabel.png", 40, 27},
    {"ResClassify.png", 27, 27},
    {"ResDel.png", 20, 20},
    {"ResLast.png", 16, 92},
    {"ResNext.png", 16, 92},
    {"ResClassifyDlg.png", 120, 120},
    {"ResPage.png", 16, 16},
    {"ResNet.png", 16, 16},
    {"ResImage.png", 16, 16},
    {"ResText.png", 16, 16},
    {"ResCustom.png", 16, 16},
    {"ResVirClass.png", 16, 16},
    {"ResTools.png", 16, 16},
    // The video player's buttons and the dustbin.
    {"PlayN.png", 35, 35},
    {"PauseN.png", 35, 35},
    {"StopN.png", 35, 35},
    {"DustbinDlg.png", 64, 64},
};
