#pragma once
// The int32 type tag of a drawable object, stored in the object and in front of every
// stored object. For the creating tools the tool id equals the tag.

namespace PenNodeType {
enum : int {
    Base = 0,
    Curve = 1,
    Brush = 2,
    Semitransparent = 3,
    Object = 4,
    Writingbrush = 5,
    Texture = 6,
    Intelligence = 7,
    Image = 8,
    Line = 9,
    TriFigure = 10,
    FixFigure = 11,
    ArcAndAngle = 12,
    ChemicalFigure = 13,
    PhysicalFigure = 14,
    PhyMovement = 15,
    MathsFigure = 16,
    Text = 17,
    Media = 18,
    File = 19,
    Combination = 20,
    Cover = 28,
    Table = 30,
    Laser = 31,
    Formula = 32,
    Stroke = 33,
    Phoneticize = 34,
    MathsCurve = 35,
    DataGraph = 36,
    Last = 36,
};
}
