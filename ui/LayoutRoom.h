#pragma once
// Keeping a layout inside the room a window is given, along one direction.

#include <vector>

// A control's place along one direction: where it starts and how long it is.
struct TSpan {
    int start;
    int length;
};

// The starts that keep the spans inside a room from 0 to `room`, moving as few of them as little
// as it can, their lengths and the order of their starts kept:
// - a span that lies inside stays where it is, as long as the spans after it (by start) need not
//   pass it: the layout keeps its designed look wherever there is room;
// - from the last start to the first, a span that runs past the room's end is moved back until
//   it ends there, and one that would then start after the span that followed it starts with it;
//   one that lay clear before a later span it overlaps across (`across`: the same spans in the
//   other direction) is moved back until it ends where that one starts, and one that overlapped
//   it until it overlaps it no more than before, unless it may be covered (`mayBeCovered`: a
//   picture, a panel) and that one is drawn over it (made after it);
// - from the first start to the last, a span that would then start before 0 is moved on to 0,
//   and one that would then start before the span that preceded it starts with it.
// Every span no longer than the room ends inside it; a longer one starts at 0 or after.
std::vector<int> KeepInRoom(const std::vector<TSpan>& spans, const std::vector<TSpan>& across,
                            const std::vector<bool>& mayBeCovered, int room);

// Which spans are panels: others lie on them (made after them, within them in both directions).
std::vector<bool> Panels(const std::vector<TSpan>& spans, const std::vector<TSpan>& across);

// The spans as far as they must be shown: a span that others lie on (made after it, within it in
// both directions: a panel under its controls) needs to reach only the end of the last of them;
// its bare rest may be cut. `across` holds the same controls' spans in the other direction.
std::vector<TSpan> ShownSpans(const std::vector<TSpan>& spans, const std::vector<TSpan>& across);

// The starts that take the layout in towards a room it runs past, by closing up the gaps in it:
// each span, by its start, moves back by as much as the layout runs past the room, but never so
// far that it would come onto a span before it that it lay clear of (one that it overlaps across
// and that ended before it started), nor before the start of a panel it lies on (made before it,
// within it in both directions), nor further than any other span before it that it overlaps in
// both directions (they keep their overlap). Nothing comes to overlap anything it did not overlap
// in the design; the layout may still run past the room where its gaps are too few, which
// KeepInRoom then takes in.
std::vector<int> CloseUpInRoom(const std::vector<TSpan>& spans, const std::vector<TSpan>& across, int room);
