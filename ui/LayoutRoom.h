#pragma once
// Keeping a layout inside the room a window is given, along one direction.

#include <vector>

// A control's place along one direction: where it starts and how long it is.
struct TSpan {
    int start;
    int length;
};

// The starts that keep the spans inside a room from 0 to `room`:
// - where every span lies inside already, they stay (the layout's designed look);
// - where the layout, from its first start to its furthest end, is no longer than the room, it
//   moves as one block just far enough to come inside;
// - where it is longer, the starts (not the lengths) are drawn together toward the first one,
//   which goes to 0, by the one factor below 1 that brings the end of every span that can fit
//   in the room inside it; the order of the starts and the lengths stay, fractions are dropped.
//   A span longer than the room itself starts where the factor puts it and runs past the end.
std::vector<int> KeepInRoom(const std::vector<TSpan>& spans, int room);
