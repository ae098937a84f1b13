/*
 * Keeps the server's state in two INI files in the board folder: tvr1.cfg holds the calibration
 * ([CheckPointData]) and the option toggles ([Setting]), tvr.cfg the connection state, the chosen
 * LANGID and the USB ids. LoadSettings puts a stored calibration into ServerState only when every
 * key parses strictly, the points pass JudgeCheckPoints and a homography can be computed, and
 * reports a damaged file or a changed screen through SettingsLoad; SaveSettings writes every key
 * back. Autostart writes, recognises and removes desktop entries that start this program, in the
 * autostart folder and in the applications menu.
 */
#include "ServerSettings.h"

#include "Folders.h"
#include "IniFile.h"
#include "NumberText.h"
#include "WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>

namespace {
const char* const kPoints = "CheckPointData";
const char* const kSetting = "Setting";

QString FloatText(double v)
{
    return FormatFloatText(v, 6);
}

// The calibration's keys in [CheckPointData], as SaveSettings writes them.
const char* const kCalibrationKeys[] = {"LenX", "LenY", "ScreenX", "ScreenY", "NFlip", "NSize",
                                        "CheckPointX1", "CheckPointX2", "CheckPointX3", "CheckPointX4",
                                        "CheckPointY1", "CheckPointY2", "CheckPointY3", "CheckPointY4"};

// The whole value as one finite number, blanks around it allowed; the C library's prefix
// reading would take "nan" or "1e999x" for some number and a cut-off line for another.
std::optional<double> StrictNumber(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    // from_chars takes no leading '+', so one '+' is stepped over: "+1.5" reads as 1.5, "+-2" is
    // refused here, and a lone "+" leaves p at end and fails below.
    if (p != end && *p == '+' && ++p != end && *p == '-')
        return std::nullopt;
    double v = 0;
    const auto [stop, ec] = std::from_chars(p, end, v, std::chars_format::general);
    // Refuses empty text, out-of-range results ("1e999" sets an error code), trailing text
    // ("12abc" stops early) and non-finite values ("nan" parses but is not finite).
    if (p == end || ec != std::errc() || stop != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A whole number from lo to hi.
std::optional<int> StrictInt(const QString& text, int lo, int hi)
{
    const std::optional<double> v = StrictNumber(text);
    // Fractions are refused rather than cut: "3.0" gives 3, while "3.5" and "0x10" give nullopt.
    if (!v || *v != std::trunc(*v) || *v < lo || *v > hi)
        return std::nullopt;
    return int(*v);
}

struct StoredCalibration {
    int lenX = 0, lenY = 0, screenX = 0, screenY = 0, nFlip = 0, nSize = 0;
    CheckPoints cp;
};

// Every key present and a number in its range; nullopt when anything is not.
std::optional<StoredCalibration> ReadCalibration(const IniFile& ini)
{
    // A missing key reads as empty text, which StrictNumber refuses, so one missing key makes the
    // whole calibration unreadable.
    auto text = [&](const char* key) { return ini.HasKey(kPoints, key) ? ini.GetString(kPoints, key) : QString(); };
    // Sensor counts and screen sizes are 16-bit on the board and in the system.
    const std::optional<int> lenX = StrictInt(text("LenX"), 1, 65535), lenY = StrictInt(text("LenY"), 1, 65535);
    const std::optional<int> screenX = StrictInt(text("ScreenX"), 1, 65535), screenY = StrictInt(text("ScreenY"), 1, 65535);
    // NFlip and NSize are read as numbers and truncated ("5.7" is 5), then kept to a byte.
    const std::optional<double> nFlip = StrictNumber(text("NFlip")), nSize = StrictNumber(text("NSize"));
    // Magnitudes of 2^31 or more, such as "3e9", are refused so the int conversions below stay
    // within int's range.
    if (!lenX || !lenY || !screenX || !screenY || !nFlip || !nSize || std::fabs(*nFlip) >= 2147483648.0 ||
        std::fabs(*nSize) >= 2147483648.0)
        return std::nullopt;
    StoredCalibration c;
    c.lenX = *lenX;
    c.lenY = *lenY;
    c.screenX = *screenX;
    c.screenY = *screenY;
    c.nFlip = int(*nFlip);
    c.nSize = int(*nSize);
    // i 0 to 3 read CheckPointX1 to X4 (entries 6 to 9 of kCalibrationKeys) into cp.x; i 4 to 7
    // read CheckPointY1 to Y4 into cp.y.
    for (int i = 0; i < 8; ++i) {
        const std::optional<double> v = StrictNumber(text(kCalibrationKeys[6 + i]));
        // Beyond a float's range the stored point would read as infinite.
        if (!v || std::fabs(*v) > FLT_MAX)
            return std::nullopt;
        (i < 4 ? c.cp.x[i] : c.cp.y[i - 4]) = float(*v);
    }
    return c;
}
} // namespace

ServerSettings::ServerSettings(QString folder) : folder_(std::move(folder))
{
    if (folder_.isEmpty())
        folder_ = JoinPath(DocumentsFolder(), QStringLiteral("Board Files"));
}

QString ServerSettings::settingsPath() const
{
    return JoinPath(folder_, QStringLiteral("tvr1.cfg"));
}

QString ServerSettings::connectionPath() const
{
    return JoinPath(folder_, QStringLiteral("tvr.cfg"));
}

bool ServerSettings::ensureFolder() const
{
    return QDir().mkpath(folder_);
}

SettingsLoad ServerSettings::LoadSettings(ServerState& st) const
{
    ensureFolder();
    IniFile ini;
    // A file that is there but cannot be read as settings (binary, oversized) is damaged too.
    const bool readable = ini.Load(settingsPath());
    // A single calibration key present counts as a stored calibration; a partial one is then
    // refused by ReadCalibration and reported as damaged.
    const bool stored = std::any_of(std::begin(kCalibrationKeys), std::end(kCalibrationKeys),
                                    [&](const char* key) { return ini.HasKey(kPoints, key); });
    SettingsLoad out;
    // A calibration is only ever saved with all three options, so one missing beside it was
    // lost; without a calibration a missing option is simply off.
    const bool wholeFile = stored || !readable;
    // A present option is used only when its value is a number. An absent one reads as 0 unless a
    // whole file was expected, when it takes lostValue: with a calibration stored and ShortCutKeys
    // absent, shortCutKeys becomes 1; with none stored, 0. Only AutoRun reports the loss, through
    // autoRunLost.
    auto option = [&](const char* key, int lostValue, bool* lost) {
        const bool usable = ini.HasKey(kSetting, key) ? StrictNumber(ini.GetString(kSetting, key)).has_value() : !wholeFile;
        if (usable)
            return ini.GetInt(kSetting, key, 0);
        if (lost)
            *lost = true;
        return lostValue;
    };
    st.rightClick = option("RightClick", 0, nullptr);
    st.shortCutKeys = option("ShortCutKeys", 1, nullptr);
    st.autoRun = option("AutoRun", 0, &out.autoRunLost);

    const int screenW = st.screenX.load(), screenH = st.screenY.load();
    if (!stored && readable) {
        // Never calibrated (the option toggles may have written [Setting]): the default
        // rectangle, a tenth of the sensor counts from each edge, and the stored screen 0.
        out.screenChanged = screenW != 0 && screenH != 0;
        // With a known screen the sensor sizes, NFlip and NSize already in st are kept; with
        // either dimension 0 they are reset to 351 by 223 and 0.
        if (!out.screenChanged) {
            st.lenX = 351;
            st.lenY = 223;
            st.nFlip = 0;
            st.nSize = 0;
        }
        const int lenX = st.lenX.load(), lenY = st.lenY.load();
        // For 351 by 223 the integer divisions give x 35, 315, 315, 35 and y 22, 22, 200, 200: top
        // left, top right, bottom right, bottom left, the order of the four targets.
        CheckPoints cp;
        cp.x = {float(lenX / 10), float(lenX * 9 / 10), float(lenX * 9 / 10), float(lenX / 10)};
        cp.y = {float(lenY / 10), float(lenY / 10), float(lenY * 9 / 10), float(lenY * 9 / 10)};
        st.setCheckPoints(cp);
        st.calibration.ComputeHomography(cp, screenW, screenH);
        return out;
    }

    const std::optional<StoredCalibration> c = ReadCalibration(ini);
    // Order matters: ComputeHomography runs only on points that passed JudgeCheckPoints, and on
    // success it has already set the mapping for the current screen size.
    if (!c || JudgeCheckPoints(c->cp, c->lenX, c->lenY) != PointsFault::None ||
        !st.calibration.ComputeHomography(c->cp, screenW, screenH)) {
        // Nothing of it is used: the board values stay as constructed, and with no mapping
        // no touch presses anywhere until the board is calibrated again.
        st.calibration.clear();
        st.setCheckPoints(CheckPoints{});
        out.damaged = true;
        return out;
    }
    // screenChanged is set only when both stored dimensions differ from the current ones; then the
    // stored sensor sizes, NFlip and NSize are not applied, while the points and the mapping still
    // are.
    out.screenChanged = c->screenX != screenW && c->screenY != screenH;
    if (!out.screenChanged) {
        st.lenX = c->lenX;
        st.lenY = c->lenY;
        // Only the low byte is kept: a stored 257 becomes 1 and -1 becomes 255.
        st.nFlip = c->nFlip & 0xFF;
        st.nSize = c->nSize & 0xFF;
    }
    st.setCheckPoints(c->cp);
    return out;
}

bool ServerSettings::SaveSettings(const ServerState& st, int* error) const
{
    // error stays 0 when a key could not be written; it carries errno or the file layer's error
    // only for the folder, read and save steps.
    if (error)
        *error = 0;
    if (!ensureFolder()) {
        if (error)
            *error = errno;
        return false;
    }
    IniFile ini;
    // A file refused for what it holds (binary, oversized) is the damaged calibration this
    // save replaces; one the system would not let us read stays, with the reason.
    if (!ini.Load(settingsPath()) && IniFile::LastError() != 0) {
        if (error)
            *error = IniFile::LastError();
        return false;
    }
    const CheckPoints cp = st.checkPoints();
    bool ok = true;
    // The write runs before "&& ok", so after one failed key the rest are still written and ok
    // stays false.
    auto put = [&](const char* section, const char* key, const QString& v) { ok = ini.WriteString(section, key, v) && ok; };
    put(kPoints, "LenX", FormatIntText(st.lenX.load()));
    put(kPoints, "LenY", FormatIntText(st.lenY.load()));
    put(kPoints, "ScreenX", FormatIntText(st.screenX.load()));
    put(kPoints, "ScreenY", FormatIntText(st.screenY.load()));
    put(kPoints, "NFlip", FormatIntText(st.nFlip.load()));
    put(kPoints, "NSize", FormatIntText(st.nSize.load()));
    for (int i = 0; i < 4; ++i)
        put(kPoints, QStringLiteral("CheckPointX%1").arg(i + 1).toLatin1().constData(), FloatText(cp.x[i]));
    for (int i = 0; i < 4; ++i)
        put(kPoints, QStringLiteral("CheckPointY%1").arg(i + 1).toLatin1().constData(), FloatText(cp.y[i]));
    put(kSetting, "ShortCutKeys", FormatIntText(st.shortCutKeys.load()));
    put(kSetting, "RightClick", FormatIntText(st.rightClick.load()));
    put(kSetting, "AutoRun", FormatIntText(st.autoRun.load()));
    // A failed key write returns before Save, so this call leaves the file on disk as it was.
    if (!ok)
        return false;
    if (!ini.Save(settingsPath())) {
        if (error)
            *error = LastWholeFileError();
        return false;
    }
    return true;
}

bool ServerSettings::SaveOption(const char* key, int value) const
{
    // One [Setting] key written on its own into tvr1.cfg; false when the folder cannot be made or
    // the write fails.
    return ensureFolder() && IniFile::WriteString(settingsPath(), kSetting, key, FormatIntText(value));
}

bool ServerSettings::SaveConnectState(int connected) const
{
    // Any nonzero value is stored as 1.
    return ensureFolder() &&
           IniFile::WriteString(connectionPath(), "ConnectStateData", "ConnectState", FormatIntText(connected ? 1 : 0));
}

int ServerSettings::StoredLanguage(int defaultValue) const
{
    // The folder is made even though this only reads; a missing file or key gives defaultValue.
    ensureFolder();
    return IniFile::ReadInt(connectionPath(), "Main", "Language", defaultValue);
}

bool ServerSettings::SaveLanguage(int langId) const
{
    return ensureFolder() && IniFile::WriteString(connectionPath(), "Main", "Language", FormatIntText(langId));
}

UsbConfig ServerSettings::usbConfig() const
{
    IniFile ini;
    ini.Load(connectionPath());
    auto number = [&](const char* key, int fallback) {
        bool ok = false;
        // A missing or unreadable key gives the fallback: -1 for the interface, 0 for the ids and
        // endpoints; "0x1A" and "26" both read as 26.
        const int v = ini.GetString("Usb", key).trimmed().toInt(&ok, 0); // decimal or 0x hex
        return ok ? v : fallback;
    };
    UsbConfig c;
    c.vendorId = number("VendorId", 0);
    c.productId = number("ProductId", 0);
    c.interfaceNumber = number("Interface", -1);
    c.inEndpoint = number("InEndpoint", 0);
    c.outEndpoint = number("OutEndpoint", 0);
    return c;
}

Autostart::Autostart(QString folder, QString program) : folder_(std::move(folder)), program_(std::move(program))
{
    // Defaults are the autostart folder under the user's configuration location and this program's
    // own path.
    if (folder_.isEmpty())
        folder_ = JoinPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), QStringLiteral("autostart"));
    if (program_.isEmpty())
        program_ = QCoreApplication::applicationFilePath();
}

QString Autostart::entryPath() const
{
    return JoinPath(folder_, QStringLiteral("Server.desktop"));
}

static QString QuoteExecArg(const QString& path)
{
    // Desktop-entry quoting: the whole argument in double quotes, with \ " ` $ escaped.
    QString out;
    // Example: /opt/a b/srv becomes "/opt/a b/srv" with the quotes, and a $ inside becomes \$.
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return u'"' + out + u'"';
}

bool Autostart::CreateShortcut() const
{
    if (!QDir().mkpath(folder_))
        return false;
    // The startup variant is written whole to Server.desktop, replacing any earlier one.
    return WriteFileWhole(entryPath(), EntryText(true).toUtf8());
}

QString Autostart::EntryText(bool startup) const
{
    // Each % is doubled after quoting because Exec treats % as a field code: 50% becomes 50%%;
    // GetShortcutTarget undoes this.
    const QString exec = QuoteExecArg(program_).replace(u'%', QStringLiteral("%%"));
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=TVR Server\nExec=%1\n").arg(exec);
    // The startup entry is hidden from menus; the menu entry carries a comment and asks for no
    // terminal.
    text += startup ? QStringLiteral("NoDisplay=true\nX-GNOME-Autostart-enabled=true\n")
                    : QStringLiteral("Comment=Touch board calibration server\nTerminal=false\n");
    // Both variants offer two actions that start the program with --calibrate or --menu.
    text += QStringLiteral("Actions=Calibrate;Menu;\n\n"
                           "[Desktop Action Calibrate]\nName=Calibrate\nExec=%1 --calibrate\n\n"
                           "[Desktop Action Menu]\nName=TVR Server\nExec=%1 --menu\n")
                .arg(exec);
    return text;
}

bool Autostart::WriteMenuEntry(const QString& dataHome) const
{
    QString base = dataHome;
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return false;
    const QString folder = JoinPath(base, QStringLiteral("applications"));
    const QString path = JoinPath(folder, QStringLiteral("velmora-server.desktop"));
    const QByteArray text = EntryText(false).toUtf8();
    QFile existing(path);
    // Reading one byte more than the new text makes a longer file, not only a different one, count
    // as changed; an identical file is left alone and counts as success.
    if (existing.open(QIODevice::ReadOnly) && existing.read(text.size() + 1) == text)
        return true;
    existing.close();
    if (!QDir().mkpath(folder))
        return false;
    return WriteFileWhole(path, text);
}

QString Autostart::GetShortcutTarget(const QString& desktopFile)
{
    // Read the Exec line as written: its quoting decides where the program name ends.
    QFile f(desktopFile);
    // An unreadable file or one over 1 MiB gives an empty target.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return {};
    QString exec;
    bool inEntry = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Only the first Exec= of [Desktop Entry] counts; the action sections' Exec lines, which
        // add arguments, are skipped.
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")) && exec.isEmpty())
            exec = line.mid(5).trimmed();
    }
    if (exec.isEmpty())
        return {};
    QString word;
    // A quoted name runs to the next unescaped quote, each backslash escape reduced to its
    // character: Exec="/opt/a b/srv" --calibrate gives /opt/a b/srv. An unquoted name ends at the
    // first space.
    if (exec.startsWith(u'"')) {
        for (int i = 1; i < exec.size(); ++i) {
            const QChar c = exec[i];
            if (c == u'\\' && i + 1 < exec.size()) {
                word += exec[++i];
                continue;
            }
            if (c == u'"')
                break;
            word += c;
        }
    } else {
        word = exec.section(u' ', 0, 0);
    }
    return word.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

QStringList Autostart::OwnEntries() const
{
    // canonicalFilePath is empty for a path that does not exist, and then the program path as
    // given is used.
    const QString own = QFileInfo(program_).canonicalFilePath().isEmpty() ? program_ : QFileInfo(program_).canonicalFilePath();
    QStringList out;
    for (const QString& name : SortedEntries(folder_, {QStringLiteral("*.desktop")}, QDir::Files)) {
        const QString path = JoinPath(folder_, name);
        const QString target = GetShortcutTarget(path);
        if (target.isEmpty())
            continue;
        const QString canon = QFileInfo(target).canonicalFilePath();
        // An entry is this program's when its target equals program_ as written or both resolve to
        // the same file, so a target reached through a symbolic link matches too.
        if (target == program_ || (!canon.isEmpty() && canon == own))
            out << path;
    }
    return out;
}

void Autostart::RemoveStartupShortcuts() const
{
    // Removes every matching entry in the folder, whatever its file name, not only Server.desktop.
    for (const QString& path : OwnEntries())
        QFile::remove(path);
}

bool Autostart::HasStartupShortcut() const
{
    return !OwnEntries().isEmpty();
}
