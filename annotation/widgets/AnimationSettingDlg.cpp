/*
 * Builds a fixed-size modal dialog with two combo boxes, each filled from a text table in table
 * order, so an item's index is the effect or animation number the callbacks receive. SetValue
 * records the current values and selects them, and OnOk compares the chosen indexes against those
 * records before calling the callbacks.
 */
#include "AnimationSettingDlg.h"

#include "Language.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

// key looks up the text in the current language; text is the English fallback used when the
// language lacks that key.
struct Entry {
    int key;
    const char* text;
};

// The order is the numbering: entry i becomes combo index i and effect number i passed to
// SetEffect. A table with more entries than kEffects does not compile.
constexpr Entry kEffectTexts[CAnimationSettingDlg::kEffects] = {
    {230, "No Effect"},        {231, "HorizontalScan"},           {232, "VerticalScan"},
    {233, "Move Down"},        {234, "Move Right"},               {235, "Move Left"},
    {236, "Move Up"},          {237, "Horizontal Window-blinds"}, {238, "Vertical Window-blinds"},
    {239, "Horizontal Grid"},  {240, "Vertical Grid"},            {241, "Fade Effects"},
    {242, "Raindrops Effect"}, {243, "Rect Spread Effect"},
};

// Numbered the same way, with index 0 meaning no animation.
constexpr Entry kAnimationTexts[CAnimationSettingDlg::kAnimations] = {
    {250, "No Animation"},     {251, "Enter Animation"},       {252, "Scale Animation"}, {253, "Rotate Animation"},
    {254, "Custom Move Animation"}, {255, "Show Animation"}, {256, "Hide Animation"},
};

} // namespace

CAnimationSettingDlg::CAnimationSettingDlg(SetEffect setEffect, AddAnimation addAnimation, QWidget* parent)
    : QDialog(parent), m_setEffect(std::move(setEffect)), m_addAnimation(std::move(addAnimation))
{
    setObjectName(QStringLiteral("CAnimationSettingDlg"));
    setWindowTitle(QStringLiteral("Animation Setting"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // 266 by 216 dialog units.
    setFixedSize(399, 351);

    auto* pageGroup = new QGroupBox(QStringLiteral("Page Animation"), this);
    pageGroup->setProperty(kCtrlIdProperty, 1041u);
    pageGroup->setGeometry(15, 15, 369, 100);
    m_effectBox = new QComboBox(this);
    m_effectBox->setProperty(kCtrlIdProperty, 1043u);
    m_effectBox->setGeometry(40, 55, 320, 28);
    auto* objectGroup = new QGroupBox(QStringLiteral("Object Animation"), this);
    objectGroup->setProperty(kCtrlIdProperty, 1042u);
    objectGroup->setGeometry(15, 135, 369, 100);
    m_animationBox = new QComboBox(this);
    m_animationBox->setProperty(kCtrlIdProperty, 1044u);
    m_animationBox->setGeometry(40, 175, 320, 28);
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setProperty(kCtrlIdProperty, 1045u);
    m_ok->setGeometry(90, 285, 100, 32);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty(kCtrlIdProperty, 1046u);
    cancel->setGeometry(210, 285, 100, 32);
    connect(m_ok, &QPushButton::clicked, this, &CAnimationSettingDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The template's controls are translated first; the list texts are looked up item by item
    // after it.
    TranslateWindow(this, kTemplateId);
    for (const Entry& e : kEffectTexts)
        m_effectBox->addItem(GetLanguageText(e.key, QString::fromLatin1(e.text)));
    for (const Entry& e : kAnimationTexts)
        m_animationBox->addItem(GetLanguageText(e.key, QString::fromLatin1(e.text)));
    // The first item of each list starts selected.
    SetValue(0, 0);
}

void CAnimationSettingDlg::SetValue(int pageEffect, int objectAnimation)
{
    m_pageEffect = pageEffect;
    m_objectAnimation = objectAnimation;
    // A value out of range leaves its box with no selection: SetValue(20, 3) clears the effect box
    // and selects the fourth animation.
    m_effectBox->setCurrentIndex(pageEffect >= 0 && pageEffect < kEffects ? pageEffect : -1);
    m_animationBox->setCurrentIndex(objectAnimation >= 0 && objectAnimation < kAnimations ? objectAnimation : -1);
}

void CAnimationSettingDlg::OnOk()
{
    // The choices are read before accept() closes the dialog.
    const int effect = m_effectBox->currentIndex();
    const int animation = m_animationBox->currentIndex();
    accept();
    // The effect is reported only when one is selected and it differs from the recorded page
    // effect; with page effect 2, choosing 2 again calls nothing.
    if (effect >= 0 && effect != m_pageEffect) {
        if (m_setEffect)
            m_setEffect(effect);
        m_pageEffect = effect;
    }
    // "No Animation" and no selection are skipped; any other animation is added each time Ok is
    // pressed, since nothing compares it with the previous one.
    if (animation > 0) {
        if (m_addAnimation)
            m_addAnimation(animation);
        m_objectAnimation = animation;
    }
}
