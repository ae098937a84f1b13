/*
 * Builds the serialized bytes of a formula record whose root row holds three leaves, identifier y,
 * operator = and identifier x, written through a DataStream.
 */
#pragma once
// The formula program's hand-over of "y = x", as it sends it.

#include "DataStream.h"
#include "FormulaRecord.h"
#include "MathNode.h"

#include <QByteArray>

#include <memory>
#include <utility>

inline QByteArray FormulaPayload()
{
    FormulaRecord record;
    auto row = std::make_unique<CRowNode>();
    // The leaves are added in reading order.
    for (auto [kind, text] : {std::pair{kMathIdentifier, "y"}, {kMathOperator, "="}, {kMathIdentifier, "x"}}) {
        auto leaf = CreateMathNode(kind);
        leaf->SetText(QString::fromLatin1(text));
        row->AddChild(std::move(leaf));
    }
    record.SetRoot(std::move(row));
    DataStream ds;
    record.Write(ds);
    return ds.ToByteArray();
}
