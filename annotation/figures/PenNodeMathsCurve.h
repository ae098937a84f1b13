#pragma once
// The plot of y = f(X) for an expression the teacher types ("sin[X]", "pow[X,2]/4-1"),
// with labelled axes, ticks and the expression as its caption, rebuilt from the
// rectangle and the settings on every draw. The curve runs on to the plot's edges where
// the function crosses them, also between two samples; a value outside the y range, a
// constant's included, draws nothing.

#include "MathsFigureBase.h"

#include <QString>

struct CurveSettings {
    QString expression = QStringLiteral("sin[X]");
    float xMin = 0.0f;
    float xMax = 360.0f;
    float xStep = 90.0f;
    float xZero = 0.0f;
    float yMin = -2.0f;
    float yMax = 2.0f;
    float yStep = 1.0f;
    float yZero = 0.0f;

    friend bool operator==(const CurveSettings&, const CurveSettings&) = default;
};

class PenNode_MathsCurve : public PenNode_MathsBase {
public:
    // Ticks per axis beyond which a tiny step draws no more.
    static constexpr int kMaxTicks = 1000;
    // Samples of one draw at most, whatever the width: one every three pixels up to a
    // curve four screens wide. Each sample parses the expression's text again.
    static constexpr int kMaxSamples = 4096;

    PenNode_MathsCurve();
    PenNode_MathsCurve(const PenNode_MathsCurve& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Axes, tick labels and caption, then the curve; nothing at all for an invalid
    // expression. The stored expression stays as typed.
    void BuildPath(PathBuilder& path) override;
    // At least 70 x 70.
    void SetFigureRect(int left, int top, int right, int bottom) override;

    void SetExpression(const QString& expression, float xMin, float xMax, float xStep, float xZero, float yMin,
                       float yMax, float yStep, float yZero);
    void GetExpression(QString& expression, float& xMin, float& xMax, float& xStep, float& xZero, float& yMin,
                       float& yMax, float& yStep, float& yZero) const;
    const CurveSettings& Settings() const { return settings_; }
    // False when the curve plots nothing because its expression cannot be computed: an
    // invalid one, a constant that fails, or a function that fails at every sample of the
    // x range (a range without samples is no failure).
    bool CanCompute() const;
    void SetSettings(const CurveSettings& s);

protected:
    // The curve is drawn one pixel wide whatever its record says.
    float OutlineWidth() const override { return 1.0f; }

private:
    CurveSettings settings_;
};
