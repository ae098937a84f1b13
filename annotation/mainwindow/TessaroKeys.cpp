// The keyboard before any window of the program sees it: key chords that play board
// events, the ring of the last 15 keys, the shortcuts, and the notice box.
#include "TessaroDlg.h"

#include "Clock.h"
#include "DrawingAdapter.h"
#include "KeyboardLayout.h"
#include "SystemMessageBox.h"
#include "VirEdit.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPainter>

namespace {

enum : int {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_ESCAPE = 27,
    VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38,
    VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46, VK_NUMPAD0 = 96, VK_MULTIPLY = 106,
    VK_ADD = 107, VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111, VK_F1 = 112, VK_OEM_PLUS = 187,
    VK_OEM_COMMA = 188, VK_OEM_MINUS = 189, VK_OEM_PERIOD = 190,
};

} // namespace

const std::array<int, 15>& CTessaroDlg::NoticeSequence()
{
    // "INKORAABOUTINFO"
    static const std::array<int, 15> keys = {'I', 'N', 'K', 'O', 'R', 'A', 'A', 'B', 'O', 'U', 'T', 'I', 'N', 'F', 'O'};
    return keys;
}

int CTessaroDlg::HeldDigitOf(const QKeyEvent* e)
{
    if (!e)
        return -1;
    if (e->nativeScanCode() != 0)
        return DigitOfKeyCode(e->nativeScanCode());
    // A key made by the program itself carries no key code: only an unshifted digit tells.
    if (!(e->modifiers() & (Qt::ShiftModifier | Qt::KeypadModifier)) && e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9)
        return e->key() - Qt::Key_0;
    return -1;
}

int CTessaroDlg::VirtualKeyOf(const QKeyEvent* e)
{
    if (!e)
        return 0;
    const int key = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Slash: return VK_DIVIDE;
        case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
        default: break;
        }
    }
    const int digit = HeldDigitOf(e);
    if (digit >= 0)
        return '0' + digit;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // The "=+" key and the "-_" key, whichever symbol Shift gives them.
    case Qt::Key_Equal: case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Minus: case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Comma: case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Period: case Qt::Key_Greater: return VK_OEM_PERIOD;
    default: break;
    }
    return 0;
}

bool CTessaroDlg::IsProgramWindow(const QObject* object) const
{
    if (!object || !object->isWidgetType())
        return false;
    // The main window and every window it owns, however deep.
    for (const QWidget* w = static_cast<const QWidget*>(object)->window(); w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == this)
            return true;
    return false;
}

namespace {

// Events of windows being made, laid out, shown and painted, and the program's own queued
// calls: none of them changes a page by itself.
bool OnlyShowsWindows(QEvent::Type type)
{
    switch (type) {
    case QEvent::Create: case QEvent::ParentChange: case QEvent::ChildAdded: case QEvent::ChildPolished:
    case QEvent::ChildRemoved: case QEvent::Polish: case QEvent::PolishRequest: case QEvent::Move:
    case QEvent::Resize: case QEvent::Show: case QEvent::ShowToParent: case QEvent::ZOrderChange:
    case QEvent::CursorChange: case QEvent::ThreadChange: case QEvent::DynamicPropertyChange:
    case QEvent::PlatformSurface: case QEvent::WinIdChange: case QEvent::WindowIconChange:
    case QEvent::WindowTitleChange: case QEvent::UpdateLater: case QEvent::UpdateRequest:
    case QEvent::WindowStateChange: case QEvent::Expose: case QEvent::Paint: case QEvent::LayoutRequest:
    case QEvent::MouseTrackingChange: case QEvent::StyleChange: case QEvent::FontChange:
    case QEvent::PaletteChange: case QEvent::WindowActivate: case QEvent::WindowDeactivate:
    case QEvent::ActivationChange: case QEvent::ApplicationStateChange: case QEvent::FocusIn:
    case QEvent::FocusOut: case QEvent::FocusAboutToChange: case QEvent::MetaCall:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CTessaroDlg::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    // What the teacher does may change the lesson by ways the document does not mark: the
    // next autosave writes it again.
    switch (type) {
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TabletRelease:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::Drop:
        NoteChange();
        break;
    default:
        break;
    }
    // While the first page's picture is drawn ahead, windows are made and shown; whatever
    // else comes may act on the page, and waits for the picture first. The program's own
    // queued work that may do so waits itself (FinishFirstPicture).
    if (IsDrawingAhead() && !OnlyShowsWindows(type))
        FinishFirstPicture();
    // Input may change the document: the pages of an open still being read come in first,
    // so that one that cannot be read fails the open before anything is changed. They are
    // read on a worker: the input acts once they are in, or, past a moment, the box shown
    // while they are read took it.
    if (IsReadingPages()) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::Drop:
            if (!FinishReadingForInput())
                return true;
            break;
        default:
            break;
        }
    }
    if (type == QEvent::Show && watched->isWidgetType()) {
        // A modal box takes the input of every other window: a menu or popup left open
        // under it could hold on to the pointer or the keyboard, or be left behind, mapped
        // and unseen, once it closes.
        const auto* shown = static_cast<const QWidget*>(watched);
        if (shown->isWindow() && shown->isModal())
            ClosePopups();
        // The desktop's file dialogs speak the teacher's language too, wherever they are asked.
        if (auto* files = qobject_cast<QFileDialog*>(watched); files && files->isWindow())
            TranslateFileDialog(files);
        return false;
    }
    if (type == QEvent::ApplicationStateChange && QGuiApplication::applicationState() != Qt::ApplicationActive) {
        // The releases go to another program: nothing counts as held any more.
        m_heldDigits = 0;
        return false;
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !IsProgramWindow(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(e);
    const int digit = HeldDigitOf(key);
    if (digit >= 0) {
        if (type == QEvent::KeyPress)
            m_heldDigits |= 1u << digit;
        else if (!key->isAutoRepeat())
            m_heldDigits &= ~(1u << digit);
    }
    // A key that the focused part of a window leaves goes on to the window itself: the
    // window's delivery is the one that counts, so each key is seen once.
    if (type != QEvent::KeyPress || !static_cast<QWidget*>(watched)->isWindow())
        return false;
    // A modal box answers its own keys.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        return false;
    if (key->key() == Qt::Key_Escape) {
        auto* window = static_cast<QWidget*>(watched);
        const QList<QWidget*> open = OpenPopups();
        if (window != this) {
            // Esc belongs to the window that has the keyboard: a popup closes, the bars
            // swallow it, and the board is never left from there.
            if (open.contains(window)) {
                ClosePopup(window);
                return true;
            }
            return false;
        }
        if (!open.isEmpty()) {
            // The popups close first; the next Esc is the board's.
            ClosePopups();
            return true;
        }
    }
    // The capture overlay answers its own keys: Esc there cancels the capture only.
    if (watched->property("wbCaptureWindow").toBool())
        return false;
    return PreTranslateMessage(key);
}

bool CTessaroDlg::PreTranslateMessage(QKeyEvent* e)
{
    if (m_editor && m_editor->IsVisible()) {
        if (m_editor->OnKeyDown(e))
            return true;
        // Typed text is text: only Esc leaves the editor for the program's keys.
        if (e->key() != Qt::Key_Escape)
            return false;
    }
    const int k = VirtualKeyOf(e);
    // Chords: Shift with a digit held plays a key of the board's strips.
    if (k >= 'A' && k <= 'Z' && (e->modifiers() & Qt::ShiftModifier) && !IsKeyRepeat()) {
        if (IsDigitHeld(1) || IsDigitHeld(2)) {
            OnBoardEvent(k + 834, 0);
        } else if (IsDigitHeld(3)) {
            OnBoardEvent(k + 734, 0);
        } else if (IsDigitHeld(5)) {
            switch (k) {
            case 'R': OnBoardEvent(21, 0); break;
            case 'B': OnBoardEvent(23, 0); break;
            case 'W': OnBoardEvent(22, 0); break;
            case 'E': OnBoardEvent(20, 0); break;
            case 'M': OnBoardEvent(2, 0); break;
            case 'F': OnBoardEvent(24, 0); break;
            default: break;
            }
        }
    }
    m_keyRing.Push(k);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (k) {
    case VK_RETURN:
        return true;
    case VK_ESCAPE:
        ExitApplication();
        return true;
    case VK_LEFT: case VK_UP:
        if (!IsKeyRepeat())
            PrevPage();
        break;
    case VK_RIGHT: case VK_DOWN:
        if (!IsKeyRepeat())
            NextPage();
        break;
    case VK_DELETE:
        DeleteSelected();
        SaveUndoStep();
        break;
    case 'K': case 'L':
        if (!ctrl)
            return false;
        if (!IsKeyRepeat())
            RotateSelection(k == 'K' ? 45.0f : -45.0f);
        break;
    case VK_ADD: case VK_OEM_PLUS:
        if (!IsKeyRepeat()) {
            SwitchToSelectTool();
            ZoomStep(true);
        }
        break;
    case VK_SUBTRACT: case VK_OEM_MINUS:
        if (!IsKeyRepeat()) {
            SwitchToSelectTool();
            ZoomStep(false);
        }
        break;
    default:
        break;
    }
    const auto& sequence = NoticeSequence();
    if (k == sequence[14] && m_keyRing.GetTopIndex() == 14) {
        bool match = true;
        for (int i = 0; i < 14 && match; ++i)
            match = m_keyRing.Get(i) == sequence[size_t(i)];
        if (match)
            ShowNoticeBox();
    }
    return false;
}

void CTessaroDlg::ShowNoticeBox()
{
    EnsureBuffers();
    if (m_front.isNull())
        return;
    const QSize screen = ScreenSize();
    const QRect box(screen.width() / 2 - 200, screen.height() / 2 - 50, 400, 100);
    const QString text = QStringLiteral("%1\n%2\n%3")
                             .arg(QStringLiteral("Inkora, board software for Velmora interactive boards"),
                                  QStringLiteral("All rights reserved."),
                                  QString::fromUtf8("\xe7\x89\x88\xe6\x9d\x83\xe6\x89\x80\xe6\x9c\x89"));
    {
        QPainter p(&m_front);
        p.fillRect(box, Qt::white);
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(Qt::black);
        drawing::DrawText(p, QRectF(box), Qt::AlignCenter, text);
    }
    update(box);
}
