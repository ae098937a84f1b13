#pragma once
// The one table of function ids from which the toolbar layout, the function list and the
// button pictures are generated. The tip is the English text of the function's language
// key (FunctionTipKey), shown when no language file is current.

struct FunctionEntry {
    int id;
    int group;       // 0: a fixed button of the bar; else the group button that holds it
    int row;         // fixed buttons: row and column of the bar's fixed area
    int column;
    const char* tip;
};

// Fixed buttons (group 0) with their place; group members keep the table's order.
inline constexpr FunctionEntry kFunctions[] = {
    {119, 0, 0, 0, "Select"},
    {10, 0, 0, 1, "New page"},
    {20, 0, 0, 2, "Pens"},
    {30, 0, 0, 3, "Lines and figures"},
    {60, 0, 0, 4, "Insert"},
    {70, 0, 0, 5, "Erasers"},
    {80, 0, 0, 6, "Tools"},
    {131, 0, 0, 7, "Resource library"},
    {170, 0, 1, 0, "Menu"},
    {115, 0, 1, 1, "Undo"},
    {116, 0, 1, 2, "Redo"},
    {117, 0, 1, 3, "Previous page"},
    {118, 0, 1, 4, "Next page"},
    {100, 0, 1, 5, "Writing recorder"},
    {110, 0, 1, 6, "View"},
    {122, 0, 1, 7, "Desktop"},
    // The attribute buttons at the bar's right end; Relayout places them.
    {132, 0, 0, -1, "Line Width"},
    {133, 0, 0, -2, "Line Style"},
    {135, 0, 1, -1, "Color"},
    {136, 0, 1, -2, "Transparency"},

    {11, 10, 0, 0, "White board"},
    {12, 10, 0, 0, "Blackboard"},
    {13, 10, 0, 0, "Green board"},
    {14, 10, 0, 0, "Transparent page"},
    {15, 10, 0, 0, "Screen page"},
    {16, 10, 0, 0, "Picture pages"},
    {120, 10, 0, 0, "Clear page"},
    {121, 10, 0, 0, "Delete page"},

    {21, 20, 0, 0, "Pen"},
    {22, 20, 0, 0, "Flat nib"},
    {23, 20, 0, 0, "Highlighter"},
    {24, 20, 0, 0, "Texture pen"},
    {25, 20, 0, 0, "Writing brush"},
    {26, 20, 0, 0, "Smart pen"},
    {27, 20, 0, 0, "Picture pen"},
    {28, 20, 0, 0, "Laser pointer"},

    {31, 30, 0, 0, "Line"},
    {32, 30, 0, 0, "Isosceles triangle"},
    {33, 30, 0, 0, "Right triangle"},
    {34, 30, 0, 0, "Rectangle"},
    {38, 30, 0, 0, "Star"},
    {37, 30, 0, 0, "Pentagon"},
    {39, 30, 0, 0, "Hexagon"},
    {40, 30, 0, 0, "Rhombus"},
    {41, 30, 0, 0, "Arrow"},
    {42, 30, 0, 0, "Double arrow"},
    {50, 30, 0, 0, "Parallelogram"},
    {35, 30, 0, 0, "Ellipse"},
    {36, 30, 0, 0, "Circle"},
    {47, 30, 0, 0, "Rounded rectangle"},
    {44, 30, 0, 0, "Cube"},
    {46, 30, 0, 0, "Cone"},
    {45, 30, 0, 0, "Cylinder"},
    {48, 30, 0, 0, "Arc"},
    {49, 30, 0, 0, "Sector"},
    {43, 30, 0, 0, "Angle"},

    {61, 60, 0, 0, "Insert pictures"},
    {62, 60, 0, 0, "Text"},
    {63, 60, 0, 0, "Insert video"},
    {64, 60, 0, 0, "Insert animation"},
    {65, 60, 0, 0, "Insert office file"},
    {66, 60, 0, 0, "Cover"},
    {68, 60, 0, 0, "Table"},
    {69, 60, 0, 0, "Chart"},
    {130, 60, 0, 0, "Save notes to office"},

    {71, 70, 0, 0, "Lasso eraser"},
    {72, 70, 0, 0, "Small eraser"},
    {73, 70, 0, 0, "Middle eraser"},
    {74, 70, 0, 0, "Large eraser"},
    {75, 70, 0, 0, "Cover eraser"},

    {81, 80, 0, 0, "Spotlight"},
    {82, 80, 0, 0, "Screen curtain"},
    {83, 80, 0, 0, "Magnifier"},
    {85, 80, 0, 0, "Ruler"},
    {86, 80, 0, 0, "Protractor"},
    {87, 80, 0, 0, "Compasses"},
    {88, 80, 0, 0, "Set squares"},
    {90, 80, 0, 0, "Camera viewer"},
    {92, 80, 0, 0, "Dice"},
    {93, 80, 0, 0, "Mathematics tool"},
    {84, 80, 0, 0, "Screen Camera"},
    {89, 80, 0, 0, "Screen recorder"},
    {91, 80, 0, 0, "Fill"},
    {94, 80, 0, 0, "Handwriting input"},
    {95, 80, 0, 0, "Webcam photo"},
    {137, 80, 0, 0, "Read aloud"},

    {101, 100, 0, 0, "Start recording"},
    {102, 100, 0, 0, "Play"},
    {103, 100, 0, 0, "Pause"},
    {104, 100, 0, 0, "Stop"},
    {105, 100, 0, 0, "Save recording"},
    {106, 100, 0, 0, "Open recording"},

    {111, 110, 0, 0, "Zoom in"},
    {112, 110, 0, 0, "Zoom out"},
    {113, 110, 0, 0, "Pan"},
    {114, 110, 0, 0, "Reset pan"},

    // Functions of the other bars, listed in the function set only.
    {300, -1, 0, 0, "Red pen"},
    {301, -1, 0, 0, "Black pen"},
    {302, -1, 0, 0, "Yellow highlighter"},
    {303, -1, 0, 0, "Blue pen"},
    {304, -1, 0, 0, "Green pen"},
    {305, -1, 0, 0, "Purple pen"},
    {160, -1, 0, 0, "Area"},
    {161, -1, 0, 0, "Full Screen"},
    {162, -1, 0, 0, "User_define Area"},
    {163, -1, 0, 0, "Screen"},
    {164, -1, 0, 0, "Page"},
};
