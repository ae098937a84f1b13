#pragma once
// The desktop's plain message box, for the few questions the program asks that way rather
// than with its own box: its buttons carry the current language's texts, and it stands above
// every other window of the program.

#include <QString>

#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

// The label of a message-box button (1 Ok, 2 Yes, 3 No, 4 Cancel) in the current language.
QString MessageButtonLabel(int button);

// A box with the buttons of the set (1 Ok; 2 Yes, No; 3 Ok, Cancel; 4 Yes, No, Cancel),
// not yet shown.
std::unique_ptr<QMessageBox> MakeSystemMessageBox(QWidget* parent, const QString& caption, const QString& text,
                                                  int buttonSet);
// The answer that a result of the box's exec() stands for: 1 Ok, 6 Yes, 7 No, 2 Cancel. A box
// closed otherwise (Esc, the close box) answers Cancel when its set has it, else No, else Ok.
int SystemMessageBoxAnswer(int execResult, int buttonSet);
// Shows the box modally and returns SystemMessageBoxAnswer.
int RunSystemMessageBox(QWidget* parent, const QString& caption, const QString& text, int buttonSet);

// The texts of the desktop's file dialog (its caption, its labels and its two buttons) in the
// current language. A caption the program gave it is kept.
void TranslateFileDialog(QFileDialog* dialog);
