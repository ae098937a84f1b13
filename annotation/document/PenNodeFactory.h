#pragma once
// Making, saving and loading objects by their type tag.
//
// Records carry no length, so an object can only be read by the class that wrote it. A
// tag without a registered class therefore stops the read: LoadPenNode returns null and
// leaves the stream failed, and every caller stops reading that stream.

#include "PenNode.h"

#include <functional>
#include <memory>

class DataStream;

using PenNodeMaker = std::function<std::unique_ptr<PenNode>()>;

// A new default object of the class that the tag names; null for a tag without class.
std::unique_ptr<PenNode> CreatePenNode(int tag);

// Writes the object's tag, then its record.
void SavePenNode(DataStream& ds, PenNode* node);

// Reads a tag and the record of the object it names. Null when the tag has no class or
// the record is damaged (the stream is then failed); the caller owns the object.
std::unique_ptr<PenNode> LoadPenNode(DataStream& ds);

// Registers the maker of a tag (the object kinds of later parts of the program add
// themselves here). Returns false for a tag outside 0 to PenNodeType::Last or one that
// already has a maker.
bool RegisterPenNodeKind(int tag, PenNodeMaker maker);
