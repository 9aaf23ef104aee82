#include "LayoutRoom.h"

#include <algorithm>
#include <numeric>

std::vector<int> KeepInRoom(const std::vector<TSpan>& spans, int room)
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
    for (std::size_t k = order.size(); k-- > 0;) {
        const std::size_t i = order[k];
        int start = std::min(starts[i], room - spans[i].length);
        if (k + 1 < order.size())
            start = std::min(start, starts[order[k + 1]]);
        starts[i] = start;
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        int start = std::max(starts[i], 0);
        if (k > 0)
            start = std::max(start, starts[order[k - 1]]);
        starts[i] = start;
    }
    return starts;
}
