#pragma once
// The font families the programs name (Windows faces) and the installed Debian faces that
// stand in for them: metric-compatible Latin faces first, then a Chinese face for the
// glyphs the Latin one lacks.

class QFont;
class QTransform;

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
// folder (Debian's fonts-wine), with the family each one carries.
struct ProgramFontFile {
    const char* path;
    const char* family;
};
inline constexpr ProgramFontFile kProgramFontFiles[] = {
    {"/usr/share/wine/fonts/tahoma.ttf", "Tahoma"},
    {"/usr/share/wine/fonts/tahomabd.ttf", "Tahoma"},
};

// Registers the program fonts that exist and sets the stand-ins as font substitutions, once
// per process. Every program calls it right after creating its application object.
void InstallProgramFonts();
// Reads the system's font configuration on a worker, with the program's font files added to
// it, before the application object exists: Qt reads it when the first font is registered
// or matched, and then finds it read and the files in it.
void PrepareFontConfiguration();
// The same as InstallProgramFonts, with the font files registered on a worker while start-up
// goes on; the stand-ins are set at once. InstallProgramFonts() then waits for the worker:
// call it before any text is measured or drawn, and before the application object goes.
void StartInstallingProgramFonts();

// The largest em, in device pixels, text is drawn at: past any screen, and glyphs that
// size exhaust the font engine. Larger text is not drawn.
inline constexpr double kMaxTextPixels = 8192.0;

// The font's em in device pixels (points at 96 dots per inch) once the transform has
// stretched it the most it does in any direction; infinity for a transform that is not finite.
double TextPixels(const QFont& font, const QTransform& transform);
// Whether text of that em in device pixels is drawn at all.
bool TextSizeShown(double pixels);
