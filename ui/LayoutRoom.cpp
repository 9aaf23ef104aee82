/*
 * Fits a row of controls into a room by plain arithmetic on their spans, one direction at a time.
 * An index means the same control in every vector, so these must be equally long, and a higher
 * index means made later and drawn above. The functions keep no state and return new vectors;
 * distances and overlaps are measured on the design passed in, while the new starts build up
 * beside it.
 */
#include "LayoutRoom.h"

#include <algorithm>
#include <numeric>

namespace {

bool Overlap(const TSpan& a, const TSpan& b)
{
    // Both comparisons are strict, so spans that merely touch do not overlap: 0 to 10 and 10 to 15
    // fail on 10 < 10.
    return a.start < b.start + b.length && b.start < a.start + a.length;
}

bool Within(const TSpan& inner, const TSpan& outer)
{
    return inner.start >= outer.start && inner.start + inner.length <= outer.start + outer.length;
}

} // namespace

std::vector<int> KeepInRoom(const std::vector<TSpan>& spans, const std::vector<TSpan>& across,
                            const std::vector<bool>& mayBeCovered, int room)
{
    std::vector<int> starts;
    starts.reserve(spans.size());
    for (const TSpan& span : spans)
        starts.push_back(span.start);
    // The spans by their starts, the first created first among equal ones.
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&spans](std::size_t a, std::size_t b) { return spans[a].start < spans[b].start; });
    // Going backwards means that every starts[j] read here has already been through this pass.
    for (std::size_t k = order.size(); k-- > 0;) {
        const std::size_t i = order[k];
        int start = std::min(starts[i], room - spans[i].length);
        if (k + 1 < order.size())
            start = std::min(start, starts[order[k + 1]]);
        for (std::size_t m = k + 1; m < order.size(); ++m) {
            const std::size_t j = order[m];
            if (!Overlap(across[i], across[j]) || (j > i && mayBeCovered[i]))
                continue;
            // With room 100, a span at 95 of length 20 has moved to 80; one at 50 of length 40
            // ended at 90, clear of it, and so goes to 80 - 40 = 40.
            if (spans[i].start + spans[i].length <= spans[j].start)
                start = std::min(start, starts[j] - spans[i].length); // stays clear of it
            else
                start = std::min(start, starts[j] - (spans[j].start - spans[i].start)); // keeps the overlap
        }
        starts[i] = start;
    }
    // The first pass can push a start below 0: length 120 in room 100 gives -20, raised here to 0.
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        int start = std::max(starts[i], 0);
        if (k > 0)
            start = std::max(start, starts[order[k - 1]]);
        starts[i] = start;
    }
    return starts;
}

std::vector<bool> Panels(const std::vector<TSpan>& spans, const std::vector<TSpan>& across)
{
    std::vector<bool> panels(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        // Only later indexes are tried, so of two controls with equal rectangles just the first
        // counts as the panel.
        for (std::size_t j = i + 1; j < spans.size() && !panels[i]; ++j)
            panels[i] = Within(spans[j], spans[i]) && Within(across[j], across[i]);
    }
    return panels;
}

std::vector<TSpan> ShownSpans(const std::vector<TSpan>& spans, const std::vector<TSpan>& across)
{
    const std::vector<bool> panels = Panels(spans, across);
    std::vector<TSpan> shown = spans;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (!panels[i])
            continue;
        int end = spans[i].start;
        for (std::size_t j = i + 1; j < spans.size(); ++j) {
            // Reads the design, not the lengths already cut in shown, so a panel lying on this one
            // counts in full.
            if (Within(spans[j], spans[i]) && Within(across[j], across[i]))
                end = std::max(end, spans[j].start + spans[j].length);
        }
        shown[i].length = end - spans[i].start;
    }
    return shown;
}

std::vector<int> CloseUpInRoom(const std::vector<TSpan>& spans, const std::vector<TSpan>& across, int room)
{
    std::vector<int> starts;
    starts.reserve(spans.size());
    int end = 0;
    for (const TSpan& span : spans) {
        starts.push_back(span.start);
        end = std::max(end, span.start + span.length);
    }
    const int over = end - room;
    if (over <= 0)
        return starts;
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stability matters when a panel and a control on it start level: the panel, made earlier, is
    // placed first, and its new start is ready for the control.
    std::stable_sort(order.begin(), order.end(),
                     [&spans](std::size_t a, std::size_t b) { return spans[a].start < spans[b].start; });
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        // With over at 30, a start of 50 may go to 20 and one of 10 only to 0; one designed at -5
        // stays there.
        int start = std::max(std::min(0, spans[i].start), spans[i].start - over);
        for (std::size_t m = 0; m < k; ++m) {
            const std::size_t j = order[m];
            if (!Overlap(across[i], across[j]))
                continue;
            // For example, a span from 0 to 40 and one at 60 with over 30: the second would go to
            // 30 but is held at 40.
            if (spans[j].start + spans[j].length <= spans[i].start)
                start = std::max(start, starts[j] + spans[j].length);
            else if (j < i && Within(spans[i], spans[j]) && Within(across[i], across[j]))
                start = std::max(start, starts[j]); // on a panel: its gaps close up inside it
            else
                start = std::max(start, starts[j] + (spans[i].start - spans[j].start));
        }
        starts[i] = std::min(start, spans[i].start);
    }
    return starts;
}
