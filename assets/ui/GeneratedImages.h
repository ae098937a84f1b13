#pragma once
// The skins and icons the programs load from the program folder's "UI/Icon" folder, with
// the size each is drawn at. The generator draws exactly these; the asset test checks them.
// The button pictures ("F<id>.png", 32 x 32) follow the function table instead.

enum class SkinImage {
    ToolBarBackground,
    ToolBarLogo,
    NormalBackdrop,
    SelectedBackdrop,
    DownBackdrop,
    DisabledBackdrop,
    MainMenu,
    SubMenu,
    MessageBox,
    MessageButton,
    LinkHandle,
    PageLink,
    Animation,
    StartPage,
    LineWidthPopup,
    TransparencyPopup,
    SliderThumb,
    LineStylePopup,
    LineCapPopup,
    ColorPopup,
    About,
    Cover,
    CustomKeysTop,
    CustomKeysMiddle,
    CustomKeysBottom,
};

struct GeneratedImage {
    SkinImage kind;
    const char* name;   // below "UI/Icon"
    int width;
    int height;
};

inline constexpr int kButtonPictureSize = 32;

inline constexpr GeneratedImage kGeneratedImages[] = {
    // Main toolbar: the bar's skin (wider than the widest bar), the desktop-state logo and
    // the four button backdrops.
    {SkinImage::ToolBarBackground, "MainToolBarBk.png", 900, 88},
    {SkinImage::ToolBarLogo, "LogoToolbar.png", 64, 64},
    {SkinImage::NormalBackdrop, "NormalBtBk.png", 32, 32},
    {SkinImage::SelectedBackdrop, "SelectedBtBk.png", 32, 32},
    {SkinImage::DownBackdrop, "DownBtBk.png", 32, 32},
    {SkinImage::DisabledBackdrop, "DisableBtBk.png", 32, 32},
    // Menus: nine-grids with 15-pixel side borders and 40 (main) or 10 (sub) at top and bottom.
    {SkinImage::MainMenu, "MainMenuDlg.png", 160, 200},
    {SkinImage::SubMenu, "SubMenuDlg.png", 120, 60},
    // Message box: the background's height is the box's height (buttons at 60, 26 high);
    // nine-grids with 10-pixel (box) and 5-pixel (button) borders.
    {SkinImage::MessageBox, "TipDlg.png", 240, 100},
    {SkinImage::MessageButton, "TipButton.png", 60, 26},
    // The link handle's mark (fitted into a 20-pixel handle), the page's link and animation
    // icons (40 x 40 at the screen's right edge; the animation icon also marks a media
    // object's 50-pixel play handle) and the picture of the logo start page.
    {SkinImage::LinkHandle, "Link.png", 20, 20},
    {SkinImage::PageLink, "PageLinker.png", 40, 40},
    {SkinImage::Animation, "Animation.png", 50, 50},
    {SkinImage::StartPage, "StartPageLogo.png", 1280, 720},
    // Pen popups at the size their cells are laid out in: the width and transparency
    // presets end at (201, 91), the style rows at (124, 194), the colour cells at (244, 170).
    {SkinImage::LineWidthPopup, "LineWidthDlg.png", 214, 100},
    {SkinImage::TransparencyPopup, "TransparenceDlg.png", 214, 100},
    {SkinImage::SliderThumb, "Slider.png", 14, 24},
    {SkinImage::LineStylePopup, "LineStyleDlg.png", 131, 200},
    {SkinImage::LineCapPopup, "LineCapDlg.png", 131, 200},
    {SkinImage::ColorPopup, "ColorDlg.png", 256, 180},
    // The about box's whole face, and the pattern of new covers (a BMP, as it is named).
    {SkinImage::About, "AboutDlg.png", 420, 260},
    {SkinImage::Cover, "Cover.bmp", 64, 64},
    // The custom-key bar, 60 wide: keys in its left 40 columns. The top's first and last 5
    // rows stay, the rows between stretch; the middle carries the slide tab at x >= 40; the
    // bottom's first 5 rows stay and its last 30 rows are the strip that changes sides.
    {SkinImage::CustomKeysTop, "CustomTopDlg.png", 60, 16},
    {SkinImage::CustomKeysMiddle, "CustomMidDlg.png", 60, 40},
    {SkinImage::CustomKeysBottom, "CustomBottomDlg.png", 60, 40},
};

// The help file written into the program folder.
inline constexpr const char* kGeneratedHelp = "Help.pdf";

// The layout files written next to the "Icon" folder.
inline constexpr const char* kGeneratedLayouts[] = {"MainToolBar.xml", "FunSet.xml", "CustomToolBar.xml"};
// The profile template: one "Administer" profile whose keys are the ones shown.
inline constexpr const char* kGeneratedProfiles = "UserConfig.xml";
// Keys the custom-key bar shows at first.
inline constexpr int kShownCustomKeys[] = {20, 71, 119, 115, 117, 118};
