#pragma once
// The link sounds of the current page and of the selected object: a sound file each,
// typed or chosen with "...". Ok hands both to the document, where an empty one changes
// nothing.

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

class CLinkSettingDlg : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(const QString& pageLink, const QString& objectLink)>;
    CLinkSettingDlg(Apply apply, QWidget* parent = nullptr);

    void SetPaths(const QString& pageLink, const QString& objectLink);
    void OnBrowsePage();
    void OnBrowseObject();
    void OnKeyboard();
    void OnOk();

    QLineEdit* PageEdit() const { return m_pageEdit; }
    QLineEdit* ObjectEdit() const { return m_objectEdit; }
    QPushButton* OkButton() const { return m_ok; }

    // The sound file chooser (filter) -> a path, empty when cancelled; tests script it.
    static void SetOpenFileHook(std::function<QString(const QString&)> hook);

    static constexpr unsigned kTemplateId = 160;

private:
    QString Browse();
    void FieldsToEdits();

    Apply m_apply;
    QString m_pageLink;
    QString m_objectLink;
    QLineEdit* m_pageEdit = nullptr;
    QLineEdit* m_objectEdit = nullptr;
    QPushButton* m_ok = nullptr;
};
