#pragma once
// The one table of function ids from which the toolbar layout, the function list and the
// button pictures are generated.

struct FunctionEntry {
    int id;
    int group;       // 0: a fixed button of the bar; else the group button that holds it
    int row;         // fixed buttons: row and column of the bar's fixed area
    int column;
    const char* tip;
    const char* label;   // short text drawn when the picture has no glyph of its own
};

// Fixed buttons (group 0) with their place; group members keep the table's order.
inline constexpr FunctionEntry kFunctions[] = {
    {119, 0, 0, 0, "Select", "Sel"},
    {10, 0, 0, 1, "New page", "Page"},
    {20, 0, 0, 2, "Pens", "Pen"},
    {30, 0, 0, 3, "Lines and figures", "Fig"},
    {60, 0, 0, 4, "Insert", "Ins"},
    {70, 0, 0, 5, "Erasers", "Era"},
    {80, 0, 0, 6, "Tools", "Tool"},
    {131, 0, 0, 7, "Resource library", "Lib"},
    {170, 0, 1, 0, "Menu", "Menu"},
    {115, 0, 1, 1, "Undo", "Undo"},
    {116, 0, 1, 2, "Redo", "Redo"},
    {117, 0, 1, 3, "Previous page", "Prev"},
    {118, 0, 1, 4, "Next page", "Next"},
    {100, 0, 1, 5, "Recorder", "Rec"},
    {110, 0, 1, 6, "View", "View"},
    {122, 0, 1, 7, "Desktop", "Desk"},
    // The attribute buttons at the bar's right end; Relayout places them.
    {132, 0, 0, -1, "Line width", "W"},
    {133, 0, 0, -2, "Line style", "S"},
    {135, 0, 1, -1, "Colour", "C"},
    {136, 0, 1, -2, "Transparency", "T"},

    {11, 10, 0, 0, "White board page", "W"},
    {12, 10, 0, 0, "Black board page", "B"},
    {13, 10, 0, 0, "Green board page", "G"},
    {14, 10, 0, 0, "Transparent page", "Tr"},
    {15, 10, 0, 0, "Screen page", "Scr"},
    {16, 10, 0, 0, "Background picture pages", "Pic"},
    {120, 10, 0, 0, "Clear page", "Clr"},
    {121, 10, 0, 0, "Delete page", "Del"},

    {21, 20, 0, 0, "Pen", "Pen"},
    {22, 20, 0, 0, "Brush", "Br"},
    {23, 20, 0, 0, "Highlighter", "Hi"},
    {24, 20, 0, 0, "Texture pen", "Tx"},
    {25, 20, 0, 0, "Writing brush", "Wb"},
    {26, 20, 0, 0, "Smart pen", "Sm"},
    {27, 20, 0, 0, "Picture pen", "Im"},
    {28, 20, 0, 0, "Laser pointer", "La"},

    {31, 30, 0, 0, "Line", "Ln"},
    {32, 30, 0, 0, "Triangle", "T1"},
    {33, 30, 0, 0, "Right triangle", "T2"},
    {34, 30, 0, 0, "Polygon 3", "P3"},
    {38, 30, 0, 0, "Polygon 4", "P4"},
    {37, 30, 0, 0, "Polygon 5", "P5"},
    {39, 30, 0, 0, "Polygon 6", "P6"},
    {40, 30, 0, 0, "Polygon 7", "P7"},
    {41, 30, 0, 0, "Polygon 8", "P8"},
    {42, 30, 0, 0, "Polygon 9", "P9"},
    {50, 30, 0, 0, "Polygon 10", "P10"},
    {35, 30, 0, 0, "Rectangle", "Rc"},
    {36, 30, 0, 0, "Ellipse", "El"},
    {47, 30, 0, 0, "Figure 3", "F3"},
    {44, 30, 0, 0, "Figure 4", "F4"},
    {46, 30, 0, 0, "Figure 5", "F5"},
    {45, 30, 0, 0, "Figure 6", "F6"},
    {48, 30, 0, 0, "Arc", "Arc"},
    {49, 30, 0, 0, "Sector", "Sec"},
    {43, 30, 0, 0, "Angle", "Ang"},

    {61, 60, 0, 0, "Insert pictures", "Pic"},
    {62, 60, 0, 0, "Text", "Txt"},
    {63, 60, 0, 0, "Insert video", "Vid"},
    {64, 60, 0, 0, "Insert animation", "Ani"},
    {65, 60, 0, 0, "Insert office file", "Doc"},
    {66, 60, 0, 0, "Cover", "Cov"},
    {68, 60, 0, 0, "Table", "Tab"},
    {69, 60, 0, 0, "Chart", "Cht"},
    {130, 60, 0, 0, "Save notes to office", "Off"},

    {71, 70, 0, 0, "Lasso eraser", "Las"},
    {72, 70, 0, 0, "Small eraser", "S"},
    {73, 70, 0, 0, "Middle eraser", "M"},
    {74, 70, 0, 0, "Large eraser", "L"},
    {75, 70, 0, 0, "Cover eraser", "Cov"},

    {81, 80, 0, 0, "Spotlight", "Spot"},
    {82, 80, 0, 0, "Screen curtain", "Cur"},
    {83, 80, 0, 0, "Magnifier", "Mag"},
    {85, 80, 0, 0, "Ruler", "Rul"},
    {86, 80, 0, 0, "Protractor", "Pro"},
    {87, 80, 0, 0, "Compasses", "Cmp"},
    {88, 80, 0, 0, "Set squares", "Sq"},
    {90, 80, 0, 0, "Camera viewer", "Cam"},
    {92, 80, 0, 0, "Dice", "Dic"},
    {93, 80, 0, 0, "Mathematics tool", "Mat"},
    {84, 80, 0, 0, "Screen capture", "Cap"},
    {89, 80, 0, 0, "Screen recorder", "RecS"},
    {91, 80, 0, 0, "Fill", "Fill"},
    {94, 80, 0, 0, "Handwriting input", "Hw"},
    {95, 80, 0, 0, "Webcam photo", "Pho"},
    {137, 80, 0, 0, "Read aloud", "Say"},

    {101, 100, 0, 0, "Start recording", "Rec"},
    {102, 100, 0, 0, "Replay", "Play"},
    {103, 100, 0, 0, "Pause", "Pau"},
    {104, 100, 0, 0, "Stop", "Stop"},
    {105, 100, 0, 0, "Save recording", "Sav"},
    {106, 100, 0, 0, "Open recording", "Opn"},

    {111, 110, 0, 0, "Zoom in", "+"},
    {112, 110, 0, 0, "Zoom out", "-"},
    {113, 110, 0, 0, "Pan", "Pan"},
    {114, 110, 0, 0, "Reset view", "1:1"},

    // Functions of the other bars, listed in the function set only.
    {300, -1, 0, 0, "Red pen", "R"},
    {301, -1, 0, 0, "Black pen", "K"},
    {302, -1, 0, 0, "Yellow highlighter", "Y"},
    {303, -1, 0, 0, "Blue pen", "B"},
    {304, -1, 0, 0, "Green pen", "G"},
    {305, -1, 0, 0, "Purple pen", "P"},
    {160, -1, 0, 0, "Capture a rectangle", "Rc"},
    {161, -1, 0, 0, "Capture the screen", "Scr"},
    {162, -1, 0, 0, "Capture an outline", "Fr"},
    {163, -1, 0, 0, "Capture option 1", "O1"},
    {164, -1, 0, 0, "Capture option 2", "O2"},
};
