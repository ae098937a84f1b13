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

namespace {
const char* const kPoints = "CheckPointData";
const char* const kSetting = "Setting";

QString FloatText(double v)
{
    return FormatFloatText(v, 6);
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

bool ServerSettings::LoadSettings(ServerState& st) const
{
    ensureFolder();
    IniFile ini;
    ini.Load(settingsPath());
    const int storedW = ini.GetInt(kPoints, "ScreenX", 0);
    const int storedH = ini.GetInt(kPoints, "ScreenY", 0);
    const bool changed = storedW != st.screenX.load() && storedH != st.screenY.load();
    if (!changed) {
        st.lenX = ini.GetInt(kPoints, "LenX", 351);
        st.lenY = ini.GetInt(kPoints, "LenY", 223);
        st.nFlip = ini.GetInt(kPoints, "NFlip", 0) & 0xFF;
        st.nSize = ini.GetInt(kPoints, "NSize", 0) & 0xFF;
    }
    st.rightClick = ini.GetInt(kSetting, "RightClick", 0);
    st.shortCutKeys = ini.GetInt(kSetting, "ShortCutKeys", 0);
    st.autoRun = ini.GetInt(kSetting, "AutoRun", 0);

    const int lenX = st.lenX.load(), lenY = st.lenY.load();
    auto point = [&](const char* key, int fallback) {
        return float(ParseFloatText(ini.GetString(kPoints, key, FloatText(fallback))));
    };
    CheckPoints cp;
    cp.x[0] = point("CheckPointX1", lenX / 10);
    cp.x[1] = point("CheckPointX2", lenX * 9 / 10);
    cp.x[2] = point("CheckPointX3", lenX * 9 / 10);
    cp.x[3] = point("CheckPointX4", lenX / 10);
    cp.y[0] = point("CheckPointY1", lenY / 10);
    cp.y[1] = point("CheckPointY2", lenY / 10);
    cp.y[2] = point("CheckPointY3", lenY * 9 / 10);
    cp.y[3] = point("CheckPointY4", lenY * 9 / 10);
    st.setCheckPoints(cp);
    st.calibration.ComputeHomography(cp, st.screenX.load(), st.screenY.load());
    return changed;
}

bool ServerSettings::SaveSettings(const ServerState& st) const
{
    if (!ensureFolder())
        return false;
    IniFile ini;
    if (!ini.Load(settingsPath()))
        return false;
    const CheckPoints cp = st.checkPoints();
    bool ok = true;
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
    return ok && ini.Save(settingsPath());
}

bool ServerSettings::SaveOption(const char* key, int value) const
{
    return ensureFolder() && IniFile::WriteString(settingsPath(), kSetting, key, FormatIntText(value));
}

bool ServerSettings::SaveConnectState(int connected) const
{
    return ensureFolder() &&
           IniFile::WriteString(connectionPath(), "ConnectStateData", "ConnectState", FormatIntText(connected ? 1 : 0));
}

int ServerSettings::StoredLanguage(int defaultValue) const
{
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
    return WriteFileWhole(entryPath(), EntryText(true).toUtf8());
}

QString Autostart::EntryText(bool startup) const
{
    const QString exec = QuoteExecArg(program_).replace(u'%', QStringLiteral("%%"));
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=TVR Server\nExec=%1\n").arg(exec);
    text += startup ? QStringLiteral("NoDisplay=true\nX-GNOME-Autostart-enabled=true\n")
                    : QStringLiteral("Comment=Touch board calibration server\nTerminal=false\n");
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
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return {};
    QString exec;
    bool inEntry = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")) && exec.isEmpty())
            exec = line.mid(5).trimmed();
    }
    if (exec.isEmpty())
        return {};
    QString word;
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

void Autostart::RemoveStartupShortcuts() const
{
    const QString own = QFileInfo(program_).canonicalFilePath().isEmpty() ? program_ : QFileInfo(program_).canonicalFilePath();
    for (const QString& name : SortedEntries(folder_, {QStringLiteral("*.desktop")}, QDir::Files)) {
        const QString path = JoinPath(folder_, name);
        const QString target = GetShortcutTarget(path);
        if (target.isEmpty())
            continue;
        const QString canon = QFileInfo(target).canonicalFilePath();
        if (target == program_ || (!canon.isEmpty() && canon == own))
            QFile::remove(path);
    }
}
