#pragma once
// Page records of a document file read on several threads. Records carry no lengths, so a
// page's end is only known once it is read: a quick walk over the bytes finds where the
// next pages of plain pen strokes end, each is read from a copy of its own bytes on a
// thread, and a page is kept only when its read used exactly those bytes. Such a read is
// the one a reader going through the whole file makes; anything else is left to it.

#include <memory>
#include <vector>

class DataStream;
class PageNode;
class IPageEventHandler;
class IPenEventHandler;

// Where each of up to `limit` page records from `from` ends, for as long as they are board
// or transparent pages holding only pens, brushes, writing brushes and laser strokes, with
// no embedded file and no animation. The walk only proposes: a wrong guess fails the
// check of ReadPlainPages.
std::vector<int> PlainPageEnds(const unsigned char* data, int length, int from, int limit);

// Reads the pages that PlainPageEnds finds from ds's position, on up to `threads` threads,
// and moves ds past those that read exactly as a reader of the whole file would: their
// pages, in order, are returned, stopping before the first that did not (which the caller
// then reads from ds as usual). Nothing is read when fewer than two pages are found.
std::vector<std::unique_ptr<PageNode>> ReadPlainPages(DataStream& ds, int limit, IPageEventHandler* host,
                                                      IPenEventHandler* handler, int threads);
