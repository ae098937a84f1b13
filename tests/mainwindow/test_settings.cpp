// Setting.ini and the settings dialog.

#include "DialogResults.h"
#include "Settings.h"
#include "SettingDlg.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Tests how settings are read from and written to Setting.ini, and how the settings dialog moves
// its fields through its controls. WriteIni puts raw text in a scratch file for Load to parse. The
// file tests cover defaults for a missing file, leading-integer values, section and key names
// matched without case, the key order Save writes, and Save keeping unrelated lines. The dialog
// tests queue an action with a zero-delay timer before DoModal, so the action runs inside the
// modal loop and ends it by clicking a button or rejecting.
QString WriteIni(const QByteArray& text)
{
    const QString path = testsupport::scratchDir() + "/Setting.ini";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

TEST(SettingsFile, MissingFileGivesTheFileDefaults)
{
    // Gusture and RecTime start at non-default values, so the checks below show that Load resets
    // them for a missing file rather than leaving them alone.
    InkoraSettings s;
    s.Gusture = 1;
    s.RecTime = 1000;
    s.Load(testsupport::scratchDir() + "/none/Setting.ini");
    EXPECT_EQ(s.StartupPage, 0);
    EXPECT_EQ(s.ReturnPage, 0);
    EXPECT_EQ(s.Gusture, 0);
    EXPECT_EQ(s.RecordSound, 0);
    EXPECT_EQ(s.AutoSaveTime, 5);
    EXPECT_EQ(s.RecTime, 800);
    EXPECT_EQ(s.RecLanguage, "");
}

TEST(SettingsFile, ValuesReadAsLeadingIntegers)
{
    struct Case { const char* value; int expected; };
    // Parsing reads only the leading integer: "  7" skips spaces and gives 7, "3.9" stops at the
    // dot and gives 3, and text with no digits gives 0.
    const Case cases[] = {{"12abc", 12}, {"abc", 0}, {"-5", -5}, {"", 0}, {"  7", 7}, {"3.9", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        InkoraSettings s;
        // The same text goes into both keys, so both fields must parse it the same way.
        s.Load(WriteIni(QByteArray("[SettingData]\nAutoSaveTime=") + c.value + "\nRecTime=" + c.value + "\n"));
        EXPECT_EQ(s.AutoSaveTime, c.expected);
        EXPECT_EQ(s.RecTime, c.expected);
    }
}

TEST(SettingsFile, SectionAndKeysCompareWithoutCase)
{
    InkoraSettings s;
    s.Load(WriteIni("[settingdata]\nstartuppage=3\nRETURNPAGE=2\ngusture=1\nRecLanguage=zh\n"));
    EXPECT_EQ(s.StartupPage, 3);
    EXPECT_EQ(s.ReturnPage, 2);
    EXPECT_EQ(s.Gusture, 1);
    EXPECT_EQ(s.RecLanguage, "zh");
}

TEST(SettingsFile, SaveWritesTheSevenKeysInOrder)
{
    const QString path = testsupport::scratchDir() + "/Inkora/Setting.ini";
    InkoraSettings s;
    s.StartupPage = 1;
    s.ReturnPage = 2;
    s.Gusture = 1;
    s.RecordSound = 0;
    s.AutoSaveTime = 10;
    s.RecTime = 800;
    s.RecLanguage = "Chinese";
    ASSERT_TRUE(s.Save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(QString::fromUtf8(text),
              "[SettingData]\nStartupPage=1\nReturnPage=2\nGusture=1\nRecordSound=0\nAutoSaveTime=10\nRecTime=800\n"
              "RecLanguage=Chinese\n");
    InkoraSettings back;
    back.Load(path);
    EXPECT_EQ(back.AutoSaveTime, 10);
    EXPECT_EQ(back.RecLanguage, "Chinese");
}

TEST(SettingsFile, SaveKeepsOtherLines)
{
    // The comment line and the [Other] section come before [SettingData], so Save must write
    // around them rather than rewrite the whole file.
    const QString path = WriteIni("; mine\n[Other]\nA=1\n[SettingData]\nAutoSaveTime=3\n");
    InkoraSettings s;
    s.Load(path);
    s.AutoSaveTime = 20;
    ASSERT_TRUE(s.Save(path));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(file.readAll());
    // Only the start of the file is checked: the unrelated lines stay, and AutoSaveTime=3 becomes
    // 20 in place. The keys Save adds after it are not checked.
    EXPECT_TRUE(text.startsWith("; mine\n[Other]\nA=1\n[SettingData]\nAutoSaveTime=20\n")) << text.toStdString();
}

TEST(SettingsFile, AutoSavePeriodFallsBackForUnusableValues)
{
    struct Case { int minutes; int ms; };
    // 35791 minutes is 2,147,460,000 ms, which still fits in an int. 35792 would be 2,147,520,000
    // ms, past the int maximum, so it falls back to 300000, like zero and negative minutes.
    const Case cases[] = {{5, 300000}, {1, 60000}, {30, 1800000}, {35791, 35791 * 60000},
                          {0, 300000}, {-5, 300000}, {35792, 300000}, {1 << 30, 300000}};
    for (const auto& c : cases)
        EXPECT_EQ(AutoSavePeriodMs(c.minutes), c.ms) << c.minutes;
}

class SettingDlgTest : public ::testing::Test {
protected:
    template <class Act>
    static int Run(CSettingDlg& dlg, Act act)
    {
        // The zero-delay timer fires only after DoModal has started its event loop, so act sees
        // the shown controls and can end the dialog.
        QTimer::singleShot(0, &dlg, act);
        return dlg.DoModal();
    }
};

TEST_F(SettingDlgTest, ComboListsTheMinutesInOrder)
{
    CSettingDlg dlg;
    auto* combo = qobject_cast<QComboBox*>(dlg.Control(1028));
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({"3", "5", "10", "20", "30"}));
    // Before the dialog is shown, the minutes field already holds "5".
    EXPECT_EQ(dlg.m_autoSaveMinutes, "5");
}

TEST_F(SettingDlgTest, FieldsRoundTripThroughTheControls)
{
    CSettingDlg dlg;
    dlg.m_startupPage = 2;
    dlg.m_returnPage = 1;
    dlg.m_gesture = 1;
    dlg.m_recordSound = 1;
    dlg.m_autoSaveMinutes = "20";
    const int result = Run(dlg, [&] {
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(dlg.Control(1016))->isChecked());
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(dlg.Control(1020))->isChecked());
        // The user picks the logo page and types a value that is not listed.
        qobject_cast<QAbstractButton*>(dlg.Control(1017))->setChecked(true);
        qobject_cast<QCheckBox*>(dlg.Control(1025))->setChecked(false);
        // "7" is not in the list, yet the typed edit text is what OK stores in the field.
        qobject_cast<QComboBox*>(dlg.Control(1028))->setEditText("7");
        qobject_cast<QAbstractButton*>(dlg.Control(1029))->click();
    });
    EXPECT_EQ(result, IDOK);
    // Checking control 1017 makes the startup page 3. The fields set before the dialog showed come
    // back unchanged unless a control was changed.
    EXPECT_EQ(dlg.m_startupPage, 3);
    EXPECT_EQ(dlg.m_returnPage, 1);
    EXPECT_EQ(dlg.m_gesture, 1);
    EXPECT_EQ(dlg.m_recordSound, 0);
    EXPECT_EQ(dlg.m_autoSaveMinutes, "7");
}

TEST_F(SettingDlgTest, CancelAndEscLeaveTheFieldsAlone)
{
    for (bool esc : {false, true}) {
        CSettingDlg dlg;
        dlg.m_startupPage = 1;
        dlg.m_autoSaveMinutes = "10";
        const int result = Run(dlg, [&] {
            qobject_cast<QAbstractButton*>(dlg.Control(1014))->setChecked(true);
            qobject_cast<QComboBox*>(dlg.Control(1028))->setEditText("abc");
            if (esc)
                dlg.reject();
            else
                qobject_cast<QAbstractButton*>(dlg.Control(1030))->click();
        });
        // The Cancel button makes DoModal return 0, while reject returns IDCANCEL. In both cases
        // the edited controls are not copied back into the fields.
        EXPECT_EQ(result, esc ? IDCANCEL : 0);
        EXPECT_EQ(dlg.m_startupPage, 1);
        EXPECT_EQ(dlg.m_autoSaveMinutes, "10");
    }
}

} // namespace
