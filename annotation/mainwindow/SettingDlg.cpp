/*
 * Builds the settings dialog in code and copies its public fields into the controls on first show
 * and back out on Save. Each control carries a numeric id through SetCtrlId so Control can find
 * it; radio buttons also carry their index within their QButtonGroup, which is the value kept in
 * m_startupPage or m_returnPage. Callers set the fields before DoModal and read them after IDOK,
 * since Cancel and Esc leave them unchanged.
 */
#include "SettingDlg.h"

#include "DialogResults.h"
#include "Language.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Group boxes get an id like the other controls, so Control can find them as well.
QGroupBox* Group(QWidget* parent, int id, const char* text)
{
    auto* box = new QGroupBox(QString::fromLatin1(text), parent);
    SetCtrlId(box, id);
    return box;
}
} // namespace

CSettingDlg::CSettingDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Setting"));
    auto* top = new QVBoxLayout(this);

    auto* startupBox = Group(this, 1013, "StartupPage Setting");
    auto* startupLayout = new QVBoxLayout(startupBox);
    m_startup = new QButtonGroup(this);
    const char* startupTexts[] = {"Startup on White Page", "Startup on Transparent Page", "Startup on Screen Page",
                                  "Startup on Logo Page"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(startupTexts[i]), startupBox);
        SetCtrlId(radio, 1014 + i);
        // The button-group id equals i, so checkedId returns 0 to 3 in the order of the texts.
        m_startup->addButton(radio, i);
        startupLayout->addWidget(radio);
    }
    top->addWidget(startupBox);

    auto* returnBox = Group(this, 1018, "Page Return Setting");
    auto* returnLayout = new QVBoxLayout(returnBox);
    m_return = new QButtonGroup(this);
    const char* returnTexts[] = {"Return to Current Page", "Return to Transparent Page", "Return to Screen Page"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(returnTexts[i]), returnBox);
        SetCtrlId(radio, 1019 + i);
        m_return->addButton(radio, i);
        returnLayout->addWidget(radio);
    }
    top->addWidget(returnBox);

    auto* gestureBox = Group(this, 1022, "Gesture Recognition Setting");
    auto* gestureLayout = new QVBoxLayout(gestureBox);
    m_gestureBox = new QCheckBox(QStringLiteral("Support Gesture Recognition"), gestureBox);
    SetCtrlId(m_gestureBox, 1023);
    gestureLayout->addWidget(m_gestureBox);
    top->addWidget(gestureBox);

    auto* recordBox = Group(this, 1024, "Record Setting");
    auto* recordLayout = new QVBoxLayout(recordBox);
    m_soundBox = new QCheckBox(QStringLiteral("Record Sound"), recordBox);
    SetCtrlId(m_soundBox, 1025);
    recordLayout->addWidget(m_soundBox);
    top->addWidget(recordBox);

    auto* autoSaveBox = Group(this, 1027, "AutoSave Setting");
    auto* autoSaveLayout = new QHBoxLayout(autoSaveBox);
    m_minutes = new QComboBox(autoSaveBox);
    // Editable with NoInsert: the user may type any interval, and the typed text is read back as
    // it is without being added to the list.
    m_minutes->setEditable(true);
    m_minutes->setInsertPolicy(QComboBox::NoInsert);
    SetCtrlId(m_minutes, 1028);
    for (const char* item : {"3", "5", "10", "20", "30"})
        m_minutes->addItem(QString::fromLatin1(item));
    auto* minuteLabel = new QLabel(QStringLiteral("Minute"), autoSaveBox);
    SetCtrlId(minuteLabel, 1031);
    autoSaveLayout->addWidget(m_minutes);
    autoSaveLayout->addWidget(minuteLabel);
    autoSaveLayout->addStretch();
    top->addWidget(autoSaveBox);

    auto* buttons = new QHBoxLayout();
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    SetCtrlId(save, 1029);
    save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetCtrlId(cancel, 1030);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &CSettingDlg::OnSave);
    connect(cancel, &QPushButton::clicked, this, &CSettingDlg::OnCancel);
}

QWidget* CSettingDlg::Control(int id) const
{
    // Searches every descendant, not only direct children, and returns the first with the id;
    // widgets without the property are skipped, and null comes back when none matches.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property(kCtrlIdProperty).isValid() && w->property(kCtrlIdProperty).toInt() == id)
            return w;
    return nullptr;
}

void CSettingDlg::OnInitDialog()
{
    TranslateWindow(this, 139u);
    ToControls();
}

void CSettingDlg::showEvent(QShowEvent* e)
{
    // Runs only on the first show, after the caller has set the fields, so the controls start from
    // those values; later shows keep whatever the controls hold.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(e);
}

void CSettingDlg::ToControls()
{
    // An index outside a radio group checks none of its buttons.
    auto setGroup = [](QButtonGroup* group, int index) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted while the buttons are set; an index such as -1 leaves the group with nothing
        // checked.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(group->id(b) == index);
        group->setExclusive(true);
    };
    setGroup(m_startup, m_startupPage);
    setGroup(m_return, m_returnPage);
    m_gestureBox->setChecked(m_gesture != 0);
    m_soundBox->setChecked(m_recordSound != 0);
    // The stored text goes into the edit field even when it is none of the listed values.
    m_minutes->setEditText(m_autoSaveMinutes);
}

void CSettingDlg::FromControls()
{
    // checkedId gives -1 when no button of the group is checked.
    m_startupPage = m_startup->checkedId();
    m_returnPage = m_return->checkedId();
    m_gesture = m_gestureBox->isChecked() ? 1 : 0;
    m_recordSound = m_soundBox->isChecked() ? 1 : 0;
    m_autoSaveMinutes = m_minutes->currentText();
}

void CSettingDlg::OnSave()
{
    FromControls();
    // The fields are taken before closing, so the caller reads them once exec returns IDOK.
    done(IDOK);
}

void CSettingDlg::OnCancel()
{
    // The Cancel button closes with result 0 and leaves the fields as they were.
    done(0);
}

void CSettingDlg::reject()
{
    done(IDCANCEL);
}
