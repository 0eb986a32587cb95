#pragma once
// Round-robin sample moves shared by the bit-stream merger and splitter.

// How many samples can go round the channels in cyclic order, starting at
// channel `next`, before one runs dry: every channel takes as many turns as
// the emptiest one has samples left, and the channels ahead of the emptiest
// (counted from `next`) one turn more. `Channel` has SamplesRemaining().
template <class Channel>
unsigned long iFILT_CyclicSteps(const Channel* channels, int count, int next) {
    // The channel that runs dry first, counted in cyclic order from `next`.
    unsigned m = channels[next].SamplesRemaining();
    int j = next;
    for (int s = 1; s < count; ++s) {
        const int i = (next + s) % count;
        const unsigned r = channels[i].SamplesRemaining();
        if (r < m) {
            m = r;
            j = i;
        }
    }
    const unsigned long r = static_cast<unsigned long>((j - next + count) % count);
    return static_cast<unsigned long>(m) * static_cast<unsigned long>(count) + r;
}
