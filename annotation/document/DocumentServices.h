#pragma once
// What the document needs of the formula engine, the subject figures and special
// objects, and the resource library and media. Only the contracts live here; the classes
// that fulfil them belong to those parts of the program and register their object kinds
// with the factory (RegisterPenNodeKind) when they exist.

#include "types.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class DataStream;
class PageNode;
class QWidget;

// ---- formula engine ----

// A formula as the formula program hands it over: root node, rectangle, computed value,
// has-result flag and result node.
class IFormulaRecord {
public:
    virtual ~IFormulaRecord() = default;
    // Reads the record; a hand-over that ends before the trailing value strings reads
    // them as empty and never reads past the bytes.
    virtual void Load(DataStream& ds) = 0;
    // Lays the formula out with its root at the rectangle's left and its top plus the
    // height of "A" in the level-0 font; returns the occupied rectangle (the given one
    // when the record has no root).
    virtual RectLTRB Layout(const RectLTRB& rect) = 0;
    virtual std::unique_ptr<IFormulaRecord> Clone() const = 0;
};

class IFormulaServices {
public:
    virtual ~IFormulaServices() = default;
    virtual std::unique_ptr<IFormulaRecord> NewFormulaRecord() = 0;
    // Rebuilds the five formula fonts at the base size and 1/2, 1/4, 1/8, 1/16 of it.
    virtual void CreateMathFonts(float baseSize) = 0;
};

// ---- subject figures and special objects ----

// Figures of tags 13 to 16: property 13 sets the kind, property 15 the rectangle.
class IFigureKind {
public:
    virtual ~IFigureKind() = default;
    virtual void SetKind(int kind) = 0;
};

// Tables (tag 30).
class ITableCells {
public:
    virtual ~ITableCells() = default;
    // Clears the selected flag of every cell; returns the cell count.
    virtual int ClearCellSelection() = 0;
    virtual void SetRowsCols(int rows, int cols) = 0;
    virtual void SetRowHeight(int row, int height) = 0;
    virtual void SetColumnWidth(int column, int width) = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual bool SetSelectedCellText(const QString& text) = 0;
};

// Formula objects (tag 32).
class IFormulaObject {
public:
    virtual ~IFormulaObject() = default;
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;   // 1 shows the computed result
    virtual void CollectVariables(QStringList& names) const = 0;
    // One entry per variable: its name, ":" and its value.
    virtual void SetVariableValues(const QStringList& values) = 0;
    virtual bool Calculate() = 0;   // false when the formula cannot be computed
    // Keeps its own copy of the record.
    virtual void SetRecord(const IFormulaRecord& record) = 0;
};

// Function curves (tag 35): the expression and its eight range and step values.
class IMathsCurve {
public:
    virtual ~IMathsCurve() = default;
    virtual void GetExpression(QString& expression, float values[8]) const = 0;
    virtual void SetExpression(const QString& expression, const float values[8]) = 0;
};

// Data of a chart (tag 36).
struct DataItem {
    QString caption;
    float value = 0.0f;
    Color color{255, 255, 0, 0};   // opaque red
};

struct DataTable {
    enum ChartType { Histogram2D = 0, Histogram3D = 1, PieChart = 2 };
    QString title;
    int chartType = Histogram2D;
    std::vector<DataItem> items;

    std::unique_ptr<DataTable> Clone() const { return std::make_unique<DataTable>(*this); }
    void SetTitle(const QString& t) { title = t; }
    void SetChartType(int t) { chartType = t; }
    void AddItem(const QString& caption, float value, Color color) { items.push_back({caption, value, color}); }
    // Sum of all values, 0 without items.
    float Sum() const;
    // The largest value, never below -10000 (the value without items).
    float Max() const;
    // Same title, chart type and item count; the values take no part, so a change of
    // values alone adds no undo state.
    bool IsEqual(const DataTable& other) const;
    // Title, chart type, then per item its caption, "%f" value text and colour.
    void Save(DataStream& ds) const;
    // Replaces the items; a damaged record fails the stream and keeps what was read.
    void Load(DataStream& ds);
};

class IDataGraph {
public:
    virtual ~IDataGraph() = default;
    virtual void SetData(const DataTable& table) = 0;   // keeps a copy
    virtual const DataTable& GetData() const = 0;
};

// Stroke-order record of one Chinese character.
class IStrokeOrder {
public:
    virtual ~IStrokeOrder() = default;
    virtual std::unique_ptr<IStrokeOrder> Clone() const = 0;
    virtual QString GetCharacter() const = 0;
    virtual void SetCharacter(const QString& character) = 0;   // keeps the first character
    virtual void Reset() = 0;
    // True when the order already names every stroke; else it becomes 0 .. count - 1.
    virtual bool ResetOrder() = 0;
    virtual int CountStrokes() const = 0;
    virtual std::unique_ptr<QImage> DrawAll() const = 0;
    virtual std::unique_ptr<QImage> DrawUpTo(int k) const = 0;   // null when k is out of range
    virtual int HitStroke(std::unique_ptr<QImage>& out, int x, int y) = 0;
};

// Stroke-order objects (tag 33).
class IStrokeObject {
public:
    virtual ~IStrokeObject() = default;
    virtual IStrokeOrder* GetCharacter() = 0;
    virtual void SetCharacter(const IStrokeOrder& record) = 0;
    virtual void ResetStepping() = 0;
    virtual int NextStroke() = 0;   // -1 when not stepping
};

// ---- resource library and media ----

// The sound part of the writing recorder.
class ISoundRecorder {
public:
    virtual ~ISoundRecorder() = default;
    virtual void Record() = 0;   // 1 channel, 8000 Hz, 16 bits, 4096-byte buffers
    virtual void Stop() = 0;
    virtual void Play() = 0;
};

class IHWRecognizer {
public:
    virtual ~IHWRecognizer() = default;
    virtual int Create(QWidget* window) = 0;
    virtual int IsReady() const = 0;
    virtual void SetMaxAlternates(int n) = 0;
    virtual void SelectRecognizer(const QString& name) = 0;
    virtual void SetMode(int mode) = 0;
    virtual void Recognize(QStringList& candidates) = 0;
    virtual void Clear() = 0;
    virtual void ListRecognizers(QStringList& names) = 0;
};

class IMediaServices {
public:
    virtual ~IMediaServices() = default;
    virtual void PlaySoundFile(const QString& path) = 0;
    // A sound has been started and not stopped since (also when it has played to its end).
    virtual bool IsSoundPlaying() const = 0;
    virtual void StopSound() = 0;
    virtual void SpeakText(const QString& text) = 0;
    virtual int OpenWebcam(QWidget* parent, int left, int top, int right, int bottom) = 0;
    virtual int IsWebcamOpen() const = 0;
    // Saves a frame of the open webcam to path; done, later from the event loop, tells
    // whether it was written.
    virtual void SaveWebcamFrame(const QString& path, std::function<void(bool saved)> done) = 0;
    virtual void CloseWebcam() = 0;
};

class IResIndex {
public:
    virtual ~IResIndex() = default;
    virtual int GetCategory() const = 0;   // 0 to 6; 0 is the page list
    virtual void Relayout() = 0;
    virtual void DropSelection(PageNode* page) = 0;
};

class ICamera {
public:
    virtual ~ICamera() = default;
    virtual void SetMode(int mode) = 0;   // 0 rectangle, 1 whole screen, 2 free outline
    virtual void ToggleCaptureFlag() = 0;
};
