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
// - from the first start to the last, a span that would then start before 0 is moved on to 0,
//   and one that would then start before the span that preceded it starts with it.
// Every span no longer than the room ends inside it; a longer one starts at 0 or after.
std::vector<int> KeepInRoom(const std::vector<TSpan>& spans, int room);
