#pragma once
// The font families the programs name (Windows faces) and the installed Debian faces that
// stand in for them: metric-compatible Latin faces first, then a Chinese face for the
// glyphs the Latin one lacks.

// One family as the code or a shipped language file names it.
struct FontStandIn {
    const char* family;
    const char* faces[3];   // in order of preference; unused places are null
};

inline constexpr FontStandIn kFontStandIns[] = {
    {"Times New Roman", {"Liberation Serif", "AR PL UKai CN", nullptr}},
    {"Arial", {"Liberation Sans", "WenQuanYi Zen Hei", nullptr}},
    // Wine's own Tahoma, registered at start.
    {"Tahoma", {"WenQuanYi Zen Hei", nullptr, nullptr}},
    // The fraction program's Chinese serif question mark (a FangSong face).
    {"\xe4\xbb\xbf\xe5\xae\x8b_GB2312", {"AR PL UKai CN", "WenQuanYi Zen Hei", "Liberation Serif"}},
};

// Font files the programs register themselves, because fontconfig does not search their
// folder (Debian's fonts-wine).
inline constexpr const char* kProgramFontFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

// Registers the program fonts that exist and sets the stand-ins as font substitutions, once
// per process. Every program calls it right after creating its application object.
void InstallProgramFonts();
