#include "LayoutRoom.h"

#include <algorithm>
#include <climits>

std::vector<int> KeepInRoom(const std::vector<TSpan>& spans, int room)
{
    std::vector<int> starts;
    starts.reserve(spans.size());
    if (spans.empty())
        return starts;
    int first = INT_MAX;
    int end = INT_MIN;
    for (const TSpan& span : spans) {
        first = std::min(first, span.start);
        end = std::max(end, span.start + span.length);
    }
    if (first >= 0 && end <= room) {
        for (const TSpan& span : spans)
            starts.push_back(span.start);
        return starts;
    }
    if (end - first <= room) {
        const int shift = first < 0 ? -first : room - end;
        for (const TSpan& span : spans)
            starts.push_back(span.start + shift);
        return starts;
    }
    double factor = 1.0;
    for (const TSpan& span : spans) {
        if (span.start > first && span.length <= room)
            factor = std::min(factor, static_cast<double>(room - span.length) / (span.start - first));
    }
    for (const TSpan& span : spans)
        starts.push_back(static_cast<int>((span.start - first) * factor));
    return starts;
}
