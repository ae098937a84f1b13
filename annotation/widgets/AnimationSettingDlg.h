#pragma once
// The current page's transition effect and an animation for the selected objects.

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;

class CAnimationSettingDlg : public QDialog {
    Q_OBJECT
public:
    // Called on Ok: a changed page effect, and an animation other than "No Animation".
    using SetEffect = std::function<void(int effect)>;
    using AddAnimation = std::function<void(int animation)>;
    CAnimationSettingDlg(SetEffect setEffect, AddAnimation addAnimation, QWidget* parent = nullptr);

    void SetValue(int pageEffect, int objectAnimation);
    void OnOk();

    QComboBox* EffectBox() const { return m_effectBox; }
    QComboBox* AnimationBox() const { return m_animationBox; }
    QPushButton* OkButton() const { return m_ok; }

    static constexpr unsigned kTemplateId = 161;
    static constexpr int kEffects = 14;
    static constexpr int kAnimations = 7;

private:
    SetEffect m_setEffect;
    AddAnimation m_addAnimation;
    int m_pageEffect = 0;
    int m_objectAnimation = 0;
    QComboBox* m_effectBox = nullptr;
    QComboBox* m_animationBox = nullptr;
    QPushButton* m_ok = nullptr;
};
