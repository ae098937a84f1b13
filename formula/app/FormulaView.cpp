/*
 * Holds one formula record and paints it inside a framed rectangle: the laid-out tree, or the tree
 * with its computed values, plus any parse or calculation error and a box around the highlighted
 * node. Input arrives as markup through SetMathML, which builds a new record, lays it out and asks
 * the owner to redraw. SetLinearText first turns linear text into markup and then keeps the reason
 * when that fails. The highlighted node points into the current tree, so each method that replaces
 * the record clears it.
 */
#include "FormulaView.h"

#include "FormulaRecord.h"
#include "Language.h"
#include "LinearFormula.h"
#include "MathEvent.h"
#include "MathMLImport.h"
#include "MathNode.h"
#include "MathText.h"

#include <QPainter>

#include <algorithm>

namespace {

QRect frameRect(const RectLTRB& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

CFormulaView::CFormulaView(IMathEvent* owner) : owner_(owner)
{
    // Building a view sets the shared math fonts to 16, whatever size the caller had chosen
    // before.
    CreateMathFonts(16);
}

CFormulaView::~CFormulaView() = default;

bool CFormulaView::HasFormula() const
{
    // A record without a root tree counts as no formula.
    return record_ && record_->GetRoot();
}

void CFormulaView::SetRecord(std::unique_ptr<FormulaRecord> record)
{
    // The old highlight points into the tree being replaced, so it is dropped before the swap.
    highlighted_ = nullptr;
    record_ = std::move(record);
}

void CFormulaView::Draw(QPainter& painter) const
{
    painter.save();
    // The frame is drawn first, with antialiasing off, so the formula, errors and highlight are
    // drawn over it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(frameRect(rect_), background_.toQColor());
    painter.setPen(QPen(QColor(Qt::black), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frameRect(rect_));
    painter.restore();

    if (record_) {
        // With values shown, the record draws itself with its values; otherwise only the tree is
        // drawn, when there is one.
        if (valuesShown_) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            record_->DrawWithValues(painter);
            painter.restore();
        } else if (record_->GetRoot()) {
            record_->GetRoot()->Draw(painter);
        }
    }
    // The linear-text error fills the frame only while there is no formula to draw.
    if (!HasFormula() && !linearError_.isEmpty()) {
        painter.save();
        painter.setPen(QColor(Qt::black));
        painter.drawText(frameRect(rect_).adjusted(10, 10, -10, -10), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         linearError_);
        painter.restore();
    }
    // A calculation error goes 10 pixels below the formula's rectangle; its height is clamped to 0
    // when the formula reaches the frame's bottom.
    if (HasFormula() && !valuesShown_ && !calculationError_.isEmpty()) {
        const RectLTRB f = record_->GetRoot()->GetRect();
        painter.save();
        painter.setPen(QColor(Qt::black));
        painter.drawText(QRect(rect_.left + 10, f.bottom + 10, rect_.Width() - 20, std::max(0, rect_.bottom - f.bottom - 20)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, calculationError_);
        painter.restore();
    }
    // The highlight is drawn last, so its box lies on top of everything else.
    if (highlighted_) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(GetMathTextColor().toQColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frameRect(highlighted_->GetRect()));
        painter.restore();
    }
}

void CFormulaView::SetMathML(const QString& text)
{
    // One owning pointer, reset once: the old tree and every pointer into it go together.
    highlighted_ = nullptr;
    valuesShown_ = 0;
    linearError_.clear();
    calculationError_.clear();
    record_ = std::make_unique<FormulaRecord>();
    ParseMathML(text, *record_);
    Layout();
    if (owner_)
        owner_->OnRedraw();
}

void CFormulaView::SetLinearText(const QString& text)
{
    LinearFormula formula;
    QString formavia;
    // Text that fails to parse, or parses to no tree, gives empty markup.
    if (ParseLinearFormula(text, formula) && formula.root)
        formavia = WriteMathMLDocument(*formula.root);
    SetMathML(formavia);
    // SetMathML clears the error, so it is set afterwards; an unknown character takes precedence
    // over the parser's own error text.
    if (!formavia.isEmpty())
        linearError_.clear();
    else if (formula.unknownCharacter.isEmpty())
        linearError_ = formula.error;
    else
        linearError_ = GetLanguageText(461, QStringLiteral("The character %1 cannot be read in a formula."),
                                       LinearCharacterName(formula.unknownCharacter));
    // SetMathML redrew before the error was set, so a second redraw shows the message.
    if (!linearError_.isEmpty() && owner_)
        owner_->OnRedraw();
}

void CFormulaView::Layout()
{
    if (!record_)
        return;
    // This first pass only finds where the record's top lands for the given origin.
    const RectLTRB r = record_->Layout(rect_.left, rect_.top, rect_.right);
    if (!record_->GetRoot())
        return;
    // Laying out again at the shifted origin moves the root and the record's rectangle
    // together (the layout only depends on the origin).
    const int dx = 10;
    // dy puts the top 10 pixels below the frame's top. With rect_.top at 79 and a first top of 70,
    // dy is 19, so the second pass starts at 98 and the top lands at 89.
    const int dy = rect_.top - r.top + 10;
    record_->Layout(rect_.left + dx, rect_.top + dy, rect_.right + dx);
}
